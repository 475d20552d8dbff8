#include "tools/korpack/dat_unpacker.h"

#include <array>
#include <memory>
#include <vector>

#include "install/unpack/output_window.h"
#include "install/unpack/unpacker.h"

namespace korpack {

namespace {

constexpr std::size_t CHUNK_SIZE = 32768;
constexpr std::size_t WINDOW_SIZE = 65536;

class CallbackSink final : public unpack::OutputSink {
  public:
    CallbackSink(const WriteOutput& write, std::uint64_t& total) : write_(write), total_(total) {}
    void write(std::span<const std::uint8_t> bytes) override {
        total_ += bytes.size();
        if (!bytes.empty()) write_(bytes);
    }

  private:
    const WriteOutput& write_;
    std::uint64_t& total_;
};

// Fewer than 4 bytes read is a field cut short.
bool read_field(std::istream& dat, std::array<std::uint8_t, 4>& field) {
    dat.read(reinterpret_cast<char*>(field.data()), field.size());
    return dat.gcount() == static_cast<std::streamsize>(field.size());
}

}  // namespace

UnpackReport unpack_dat(std::istream& dat, const WriteOutput& write) {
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
    // A stream offset past the end reads nothing, as DOS does.
    if (!dat) dat.clear(std::ios::eofbit);

    CallbackSink sink(write, report.output_bytes);
    std::vector<std::uint8_t> window_bytes(WINDOW_SIZE);
    std::vector<std::uint8_t> chunk(CHUNK_SIZE);
    unpack::OutputWindow window(window_bytes, sink);
    const auto unpacker = std::make_unique<unpack::Unpacker>();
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
            if (!unpacker->ends_cleanly()) report.outcome = UnpackOutcome::CUT_SHORT;
            break;
        }
        const unpack::FeedResult result = unpacker->feed(std::span(chunk).first(count), window);
        window.end_chunk();
        if (result == unpack::FeedResult::LOOPING) report.outcome = UnpackOutcome::LOOPING;
        if (result != unpack::FeedResult::MORE) break;
    }
    report.end_code = unpacker->state() == unpack::PairState::STOPPED;
    report.stream_bytes = unpacker->stream_bytes();
    report.blocks = unpacker->blocks();
    report.definitions = unpacker->definitions();
    return report;
}

const char* describe(UnpackOutcome outcome) {
    switch (outcome) {
        case UnpackOutcome::DONE:
            return "unpacked";
        case UnpackOutcome::SHORT_HEADER:
            return "the file is too short for its header fields";
        case UnpackOutcome::CUT_SHORT:
            return "the packed stream ends in the middle of a construct";
        case UnpackOutcome::LOOPING:
            return "a block's pair table loops, or expands to commands without output";
        case UnpackOutcome::READ_FAILED:
            return "read error";
    }
    return "?";
}

}  // namespace korpack
