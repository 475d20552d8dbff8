#include "tools/korpack/dat_info.h"

#include <array>
#include <cstdint>
#include <vector>

#include "install/unpack/packed_stream.h"
#include "tools/korpack/expanded_length.h"

namespace korpack {

namespace {

// The installer's read size, so the stream is taken in the same chunks.
constexpr std::size_t CHUNK_SIZE = 32768;

// The host file as the installer reads KORVAL.DAT: a position past the end
// reads nothing, and a failed read ends the stream and is remembered.
class StreamInput final : public unpack::PackedInput {
  public:
    explicit StreamInput(std::istream& dat) : dat_(dat) {}

    std::uint16_t read(install::Buffer into) override {
        if (!dat_.good()) return 0;
        const std::span<std::uint8_t> bytes = into.host_bytes();
        dat_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (dat_.bad()) {
            failed_ = true;
            return 0;
        }
        return static_cast<std::uint16_t>(dat_.gcount());
    }
    void seek(std::uint32_t position) override {
        dat_.clear();
        dat_.seekg(position);
        if (!dat_) dat_.clear(std::ios::eofbit);
    }
    [[nodiscard]] bool failed() const { return failed_; }

  private:
    std::istream& dat_;
    bool failed_ = false;
};

}  // namespace

UnpackReport measure_dat(std::istream& dat) {
    UnpackReport report;
    StreamInput input(dat);
    std::array<std::uint8_t, unpack::HEADER_FIELD_SIZE> field{};
    unpack::StreamPosition where;
    const bool located = unpack::locate_packed_stream(input, field, where);
    report.locator = where.locator;
    report.stream_offset = where.offset;
    if (!located) {
        report.outcome = input.failed() ? UnpackOutcome::READ_FAILED : UnpackOutcome::SHORT_HEADER;
        return report;
    }

    // Fed as unpack_stream feeds the unpacker: only the end code tells that
    // the stream is whole.
    ExpandedLength length;
    std::vector<std::uint8_t> chunk(CHUNK_SIZE);
    for (;;) {
        const std::uint16_t count = input.read(chunk);
        if (count == 0) {
            if (length.state() != unpack::PairState::STOPPED) {
                report.outcome = input.failed() ? UnpackOutcome::READ_FAILED : UnpackOutcome::CUT_SHORT;
            }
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
