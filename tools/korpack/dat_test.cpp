/*
 * Unpacks a KORVAL.DAT with its output thrown away and turns the report into a verdict. The file's
 * size is taken first, since an end code proves the file whole only when no byte follows it; the
 * other outcomes get an offset and a reason.
 */
#include "tools/korpack/dat_test.h"

namespace korpack {

DatTest test_dat(std::istream& dat) {
    DatTest test;
    dat.seekg(0, std::ios::end);
    const std::streamoff end = dat.tellg();
    dat.seekg(0);
    if (end < 0) {
        test.report.outcome = UnpackOutcome::READ_FAILED;
        test.problem = describe(UnpackOutcome::READ_FAILED);
        return test;
    }
    test.file_size = static_cast<std::uint64_t>(end);
    test.report = unpack_dat(dat, [](std::span<const std::uint8_t>) {});
    const UnpackReport& r = test.report;
    // The byte the decoder took last: the end code, or the one that showed a loop.
    const std::uint64_t last_taken = r.stream_offset + r.stream_bytes - (r.stream_bytes > 0 ? 1 : 0);
    switch (r.outcome) {
        case UnpackOutcome::DONE:
            // With the stream at 100 and 50 bytes taken, the last is byte 149: a file of 150 bytes
            // is whole, while one of 160 leaves 10 unread.
            if (last_taken + 1 < test.file_size) {
                test.damage_offset = last_taken;
                test.problem = "an end code there leaves the " + std::to_string(test.file_size - last_taken - 1) +
                               " bytes after it unread";
            } else {
                test.whole = true;
            }
            break;
        case UnpackOutcome::SHORT_HEADER:
            test.damage_offset = test.file_size;
            test.problem = describe(r.outcome);
            break;
        case UnpackOutcome::CUT_SHORT:
            test.damage_offset = test.file_size;
            // A seek past the end reads nothing, so an offset out there also arrives as a stream
            // cut short and gets words of its own.
            test.problem = r.stream_offset >= test.file_size
                               ? "the packed stream's offset, " + std::to_string(r.stream_offset) +
                                     ", lies at or beyond the end of the file"
                               : describe(r.outcome);
            break;
        case UnpackOutcome::LOOPING:
            test.damage_offset = last_taken;
            test.problem = describe(r.outcome);
            break;
        case UnpackOutcome::READ_FAILED:
            // A read that fails in the stream hands over none of its chunk, so this is the first
            // byte the decoder did not get.
            test.damage_offset = r.stream_offset + r.stream_bytes;
            test.problem = describe(r.outcome);
            break;
    }
    return test;
}

}  // namespace korpack
