// INSTALL.EXE's decoder, the DOS build's own loop over literal runs, run
// in DOSBox on streams that take all its ways (bytes that stand for
// themselves, codes up to and past 255 bytes, escapes, runs either side of
// where it takes over, chunks that yield more than a window): KORVAL.LFF
// must be what the host's decoder makes of the same KORVAL.DAT.
#include <gtest/gtest.h>

#include "tests/dosbox/dosbox_harness.h"
#include "tests/support/built_programs.h"
#include "tests/support/sample_data.h"
#include "tests/unpack/decode_harness.h"
#include "tests/unpack/literal_run_stream.h"
#include "tools/korpack/korval_dat.h"

namespace dosbox_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DosboxUnpack, MakesWhatTheHostsDecoderMakes) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set);
    KT_REQUIRE_DOSBOX();
    Bytes mixed = sample_data::text(300000);
    for (const Bytes& more :
         {sample_data::pairs(300000), sample_data::runs(200000), sample_data::noise(60000)})
        mixed.insert(mixed.end(), more.begin(), more.end());
    const struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"packed text, pairs, runs and noise", korpack::pack_stream(mixed)},
        {"literal runs of stretches, codes and escapes", unpack::testing::literal_run_stream(11, 120, false)},
    };
    for (const auto& c : cases) {
        const kit_test::DemoDrives drives(false);
        kit_test::write_file(drives.a() / "KORVAL.1", korpack::wrap_stream(c.stream));
        kit_test::write_file(drives.a() / "KORVAL.2", Bytes{});
        DosRun run;
        run.mounts = {{'A', drives.a(), ""}, {'C', drives.c(), ""}};
        run.start_drive = 'A';
        run.commands = {"INSTALL.EXE < Y:\\KEYS.TXT > Y:\\OUT.TXT"};
        run.keys = "c\r\r";
        run.time_limit = std::chrono::seconds(120);
        const DosResult result = run_in_dosbox(run);
        ASSERT_TRUE(result.finished) << c.what << ": " << result.log;
        EXPECT_EQ(result.exit_code, 0) << c.what;
        const std::string got = kit_test::read_file(drives.c() / "KORVAL" / "KORVAL.LFF");
        const Bytes want = unpack::testing::decode_in_chunks_of(c.stream).output;
        ASSERT_EQ(got.size(), want.size()) << c.what;
        EXPECT_TRUE(std::equal(want.begin(), want.end(), reinterpret_cast<const std::uint8_t*>(got.data())))
            << c.what;
    }
}

}  // namespace
}  // namespace dosbox_test
