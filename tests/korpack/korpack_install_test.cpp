// What korpack packs, the installer unpacks: through the unpacking stage
// alone and through a whole installation on a SimMachine.
#include <gtest/gtest.h>

#include <string>

#include "install/extraction.h"
#include "install/file_services.h"
#include "install/main_sequence.h"
#include "tests/install/install_fixture.h"
#include "tests/support/sample_data.h"
#include "tools/korpack/korval_dat.h"

namespace install {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::exit_code_of;
using testing::InstallTest;

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One mark per read: the stream's chunks and the read that finds the end
// of the file after its end code.
std::string marks_for(std::size_t dat_size) {
    return std::string((dat_size - 12 + 32767) / 32768 + 1, '\xFE');
}

class KorpackInstallTest : public InstallTest {};

TEST_F(KorpackInstallTest, TheUnpackingStageRestoresWhatWasPacked) {
    const std::vector<Bytes> samples = {
        {},
        sample_data::text(1 << 20),
        joined({sample_data::noise(100000), sample_data::runs(300000), sample_data::pairs(200000)}),
    };
    for (const Bytes& sample : samples) {
        dos::SimMachine sim;
        sim.add_drive('C');
        sim.set_current('C');
        const Bytes dat = korpack::make_korval_dat(sample);
        sim.add_file("C:\\KORVAL.DAT", dat);
        Context local{sim, data, layout, buffers, unpacker};
        enter_file_stage();
        const auto code = exit_code_of([&] {
            const std::uint16_t packed = open_file(local, layout.name_dat);
            locate_packed_stream(local, packed);
            const std::uint16_t output = create_file(local, layout.name_lff);
            extract_packed_file(local, packed, output);
            close_file(local, output);
        });
        EXPECT_EQ(code, std::nullopt);
        EXPECT_EQ(sim.file("C:\\KORVAL.LFF"), sample) << sample.size();
        EXPECT_EQ(sim.console(), marks_for(dat.size())) << sample.size();
    }
}

TEST_F(KorpackInstallTest, AWholeInstallEndsWithTheDataPacked) {
    const Bytes data =
        joined({sample_data::text(700000), sample_data::runs(400000), sample_data::noise(50000)});
    const Bytes dat = korpack::make_korval_dat(data);
    // The two disks' halves, cut anywhere: the copies join them again.
    const std::size_t cut = dat.size() / 3 + 17;
    const Bytes korval1(dat.begin(), dat.begin() + static_cast<std::ptrdiff_t>(cut));
    const Bytes korval2(dat.begin() + static_cast<std::ptrdiff_t>(cut), dat.end());
    machine.add_floppy('A', 2);
    machine.add_file("A:\\INSTALL.EXE", "MZ", 0, 0);
    machine.add_file("A:\\README.TXT", "Read me.", 0, 0);
    machine.add_file("A:\\KORVAL.0", "MZgame", 0, 0);
    machine.add_file("A:\\KORVAL.1", korval1, 0, 0);
    machine.add_file("A:\\KORVAL.2", korval2, 0, 1);
    machine.add_drive('C');
    machine.set_current('C');
    machine.set_environment({"PATH=C:\\DOS"}, "A:\\INSTALL.EXE");
    machine.push_keys("CY");
    machine.push_disk_change('A', 1);
    machine.push_keys("\r");

    const auto code = exit_code_of([&] { run_install(ctx); });

    EXPECT_EQ(code, 0);
    EXPECT_EQ(machine.file("C:\\KORVAL\\KORVAL.DAT"), dat);
    EXPECT_EQ(machine.file("C:\\KORVAL\\KORVAL.LFF"), data);
    const std::string rule(80, '\xC4');
    const std::string ending = "Making KORVAL.LFF " + marks_for(dat.size()) + "\r\n" + rule +
                               "\r\n\xFE Korval Thrane is now installed.\r\n";
    EXPECT_TRUE(machine.console().ends_with(ending))
        << machine.console().substr(machine.console().size() - 200);
}

}  // namespace
}  // namespace install
