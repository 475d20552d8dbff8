#include "tools/korpack/dat_unpacker.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "tools/korpack/dat_stream_input.h"
#include "unpack/output_window.h"
#include "unpack/packed_stream.h"
#include "unpack/unpacker.h"

namespace korpack {

namespace {

class CallbackSink final : public unpack::OutputSink {
  public:
    CallbackSink(const WriteOutput& write, std::uint64_t& total) : write_(write), total_(total) {}
    void write(unpack::ConstBuffer bytes) override {
        total_ += bytes.size();
        if (bytes.size() != 0) write_(bytes.host_bytes());
    }

  private:
    const WriteOutput& write_;
    std::uint64_t& total_;
};

}  // namespace

UnpackReport unpack_dat(std::istream& dat, const WriteOutput& write, const ReadProgress& progress) {
    UnpackReport report;
    DatStreamInput input(dat, progress);
    if (!locate_dat_stream(input, report)) return report;

    CallbackSink sink(write, report.output_bytes);
    std::vector<std::uint8_t> window_bytes(UNPACK_WINDOW_SIZE);
    std::vector<std::uint8_t> chunk(DAT_CHUNK_SIZE);
    unpack::OutputWindow window(window_bytes, sink, unpack::OutputWindow::Writes::WHOLE_WINDOWS);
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
            return "the packed stream ends before its end code";
        case UnpackOutcome::LOOPING:
            return "a block's pair table loops, or expands to commands without output";
        case UnpackOutcome::READ_FAILED:
            return "read error";
    }
    return "?";
}

}  // namespace korpack
