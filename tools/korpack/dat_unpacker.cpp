#include "tools/korpack/dat_unpacker.h"

#include <memory>
#include <vector>

#include "tools/korpack/dat_stream_input.h"
#include "unpack/output_window.h"
#include "unpack/packed_stream.h"
#include "unpack/unpacker.h"

namespace korpack {

namespace {

class HandOverSink final : public unpack::OutputSink {
  public:
    HandOverSink(const HandOver& hand_over, std::uint64_t& total) : hand_over_(hand_over), total_(total) {}
    void write(unpack::ConstBuffer bytes) override {
        total_ += bytes.size();
        if (bytes.size() != 0) window_->go_on_in(hand_over_(bytes.host_bytes()));
    }
    void attach(unpack::OutputWindow& window) { window_ = &window; }

  private:
    const HandOver& hand_over_;
    std::uint64_t& total_;
    unpack::OutputWindow* window_ = nullptr;
};

}  // namespace

void unpack_located(DatStreamInput& input, std::span<std::uint8_t> window_bytes, const HandOver& hand_over,
                    UnpackReport& report) {
    HandOverSink sink(hand_over, report.output_bytes);
    std::vector<std::uint8_t> chunk(DAT_CHUNK_SIZE);
    unpack::OutputWindow window(window_bytes, sink, unpack::OutputWindow::Writes::WHOLE_WINDOWS);
    sink.attach(window);
    const auto unpacker = std::make_unique<unpack::Unpacker>();
    const unpack::StreamEnd end = unpack::unpack_stream(input, chunk, *unpacker, window);
    window.finish();
    switch (end) {
        case unpack::StreamEnd::END_CODE:
            report.outcome = UnpackOutcome::DONE;
            break;
        case unpack::StreamEnd::CUT_SHORT:
            note_early_end(input, report);
            break;
        case unpack::StreamEnd::LOOPING:
            report.outcome = UnpackOutcome::LOOPING;
            break;
    }
    report.end_code = unpacker->state() == unpack::PairState::STOPPED;
    report.stream_bytes = stream_bytes_taken(input, report.stream_offset, unpacker->stream_bytes());
    report.blocks = unpacker->blocks();
    report.definitions = unpacker->definitions();
}

UnpackReport unpack_dat(std::istream& dat, std::span<std::uint8_t> window_bytes, const HandOver& hand_over,
                        const ReadProgress& progress) {
    UnpackReport report;
    DatStreamInput input(dat, progress);
    if (locate_dat_stream(input, report)) unpack_located(input, window_bytes, hand_over, report);
    return report;
}

UnpackReport unpack_dat(std::istream& dat, const WriteOutput& write, const ReadProgress& progress) {
    std::vector<std::uint8_t> window(UNPACK_WINDOW_SIZE);
    return unpack_dat(
        dat, window,
        [&](std::span<const std::uint8_t> bytes) {
            write(bytes);
            return std::span<std::uint8_t>(window);
        },
        progress);
}

const char* describe(UnpackOutcome outcome) {
    switch (outcome) {
        case UnpackOutcome::DONE:
            return "unpacked";
        case UnpackOutcome::SHORT_HEADER:
            return "the file is too short for its header fields";
        case UnpackOutcome::CUT_SHORT:
            return "the packed stream ends before its end code";
        case UnpackOutcome::LOOPING:
            return "a block's pair table loops, or expands to commands without output";
        case UnpackOutcome::NEEDS_SEEK:
            return "its packed stream begins before the end of its offset field, which input that cannot "
                   "seek (a pipe) cannot go back to: give it as a file";
        case UnpackOutcome::READ_FAILED:
            return "read error";
    }
    return "?";
}

}  // namespace korpack
