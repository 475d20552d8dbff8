#include "tools/korpack/dat_info.h"

#include <cstdint>
#include <vector>

#include "tools/korpack/dat_stream_input.h"
#include "tools/korpack/expanded_length.h"
#include "unpack/packed_stream.h"

namespace korpack {

UnpackReport measure_dat(std::istream& dat) {
    UnpackReport report;
    DatStreamInput input(dat);
    if (!locate_dat_stream(input, report)) return report;

    // Fed as unpack_stream feeds the unpacker: only the end code tells that
    // the stream is whole.
    ExpandedLength length;
    std::vector<std::uint8_t> chunk(DAT_CHUNK_SIZE);
    for (;;) {
        const std::uint16_t count = input.read(chunk);
        if (count == 0) {
            if (length.state() != unpack::PairState::STOPPED) {
                note_early_end(input, report);
            }
            break;
        }
        const unpack::FeedResult result = length.feed(std::span(chunk).first(count));
        if (result == unpack::FeedResult::LOOPING) report.outcome = UnpackOutcome::LOOPING;
        if (result != unpack::FeedResult::MORE) break;
    }
    report.end_code = length.state() == unpack::PairState::STOPPED;
    report.stream_bytes = stream_bytes_taken(input, report.stream_offset, length.stream_bytes());
    report.output_bytes = length.output_bytes();
    report.blocks = length.blocks();
    report.definitions = length.definitions();
    return report;
}

}  // namespace korpack
