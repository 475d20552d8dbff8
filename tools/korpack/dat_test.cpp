#include "tools/korpack/dat_test.h"

#include <optional>
#include <vector>

#include "tools/korpack/dat_stream_input.h"

namespace korpack {

DatTest test_dat(std::istream& dat) {
    DatTest test;
    UnpackReport& r = test.report;
    DatStreamInput input(dat);
    if (locate_dat_stream(input, r)) {
        std::vector<std::uint8_t> window(UNPACK_WINDOW_SIZE);
        unpack_located(
            input, window, [&](std::span<const std::uint8_t>) { return std::span(window); }, r);
    }
    // Read on to the end of the file, as what lies behind an end code is
    // known only there: a pipe gives it up only so.
    const std::optional<std::uint64_t> size =
        r.outcome == UnpackOutcome::READ_FAILED ? 0 : input.size_to_end();
    if (!size) {
        r.outcome = UnpackOutcome::READ_FAILED;
        r.read_error = input.read_error();
    }
    test.file_size = size.value_or(0);
    // The byte the decoder took last: the end code, or the one that showed a loop.
    const std::uint64_t last_taken = r.stream_offset + r.stream_bytes - (r.stream_bytes > 0 ? 1 : 0);
    test.problem = describe(r.outcome);
    switch (r.outcome) {
        case UnpackOutcome::DONE:
            if (last_taken + 1 < test.file_size) {
                test.damage_offset = last_taken;
                test.problem = "an end code there leaves the " +
                               std::to_string(test.file_size - last_taken - 1) + " bytes after it unread";
            } else {
                test.whole = true;
                test.problem.clear();
            }
            break;
        case UnpackOutcome::SHORT_HEADER:
            test.damage_offset = test.file_size;
            break;
        case UnpackOutcome::CUT_SHORT:
            test.damage_offset = test.file_size;
            if (r.stream_offset >= test.file_size) {
                test.problem = "the packed stream's offset, " + std::to_string(r.stream_offset) +
                               ", lies at or beyond the end of the file";
            }
            break;
        case UnpackOutcome::LOOPING:
            test.damage_offset = last_taken;
            break;
        case UnpackOutcome::NEEDS_SEEK:
            test.damage_offset = r.stream_offset;
            break;
        case UnpackOutcome::READ_FAILED:
            test.damage_offset = r.stream_offset + r.stream_bytes;
            break;
    }
    return test;
}

}  // namespace korpack
