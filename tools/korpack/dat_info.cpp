#include "tools/korpack/dat_info.h"

#include <array>
#include <cstdint>
#include <vector>

#include "tools/korpack/expanded_length.h"

namespace korpack {

namespace {

// The installer's read size, so the stream is taken in the same chunks.
constexpr std::size_t CHUNK_SIZE = 32768;

bool read_field(std::istream& dat, std::array<std::uint8_t, 4>& field) {
    dat.read(reinterpret_cast<char*>(field.data()), field.size());
    return dat.gcount() == static_cast<std::streamsize>(field.size());
}

}  // namespace

UnpackReport measure_dat(std::istream& dat) {
    UnpackReport report;
    std::array<std::uint8_t, 4> field{};
    if (!read_field(dat, field)) {
        report.outcome = UnpackOutcome::SHORT_HEADER;
        return report;
    }
    report.locator = static_cast<std::uint16_t>(field[0] | field[1] << 8);
    dat.clear();
    dat.seekg(static_cast<std::uint16_t>(report.locator * 16u + 8u));
    if (!read_field(dat, field)) {
        report.outcome = UnpackOutcome::SHORT_HEADER;
        return report;
    }
    report.stream_offset = static_cast<std::uint32_t>(field[0]) | static_cast<std::uint32_t>(field[1]) << 8 |
                           static_cast<std::uint32_t>(field[2]) << 16 |
                           static_cast<std::uint32_t>(field[3]) << 24;
    dat.seekg(report.stream_offset);
    if (!dat) dat.clear(std::ios::eofbit);  // an offset past the end reads nothing

    ExpandedLength length;
    std::vector<std::uint8_t> chunk(CHUNK_SIZE);
    for (;;) {
        std::size_t count = 0;
        if (dat.good()) {
            dat.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
            count = static_cast<std::size_t>(dat.gcount());
            if (dat.bad()) {
                report.outcome = UnpackOutcome::READ_FAILED;
                break;
            }
        }
        if (count == 0) {
            if (!length.ends_cleanly()) report.outcome = UnpackOutcome::CUT_SHORT;
            break;
        }
        const unpack::FeedResult result = length.feed(std::span(chunk).first(count));
        if (result == unpack::FeedResult::LOOPING) report.outcome = UnpackOutcome::LOOPING;
        if (result != unpack::FeedResult::MORE) break;
    }
    report.end_code = length.state() == unpack::PairState::STOPPED;
    report.stream_bytes = length.stream_bytes();
    report.output_bytes = length.output_bytes();
    report.blocks = length.blocks();
    report.definitions = length.definitions();
    return report;
}

}  // namespace korpack
