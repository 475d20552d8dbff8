#include "tools/korpack/dat_unpacker.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "tools/korpack/ahead_decoder.h"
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

// What the decoders taken over by another had counted.
struct Counts {
    std::uint64_t stream_bytes = 0;
    std::uint32_t blocks = 0;
    std::uint32_t definitions = 0;
};

void fill_report(unpack::StreamEnd end, const DatStreamInput& input, const unpack::Unpacker& unpacker,
                 const Counts& before, UnpackReport& report) {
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
    report.end_code = unpacker.state() == unpack::PairState::STOPPED;
    report.stream_bytes = before.stream_bytes + unpacker.stream_bytes();
    report.blocks = before.blocks + unpacker.blocks();
    report.definitions = before.definitions + unpacker.definitions();
}

// The decode in turn, stopping for each job of the decoder ahead, in
// turn: where the job's block may begin at the soonest, until the job says
// where it found one; and there, where it takes that job over when it
// stands between two blocks itself, and goes on from where the job
// stopped. It passes by every other job.
unpack::StreamEnd unpack_with_ahead(DatStreamInput& input, std::uint32_t stream_offset, AheadDecoder& ahead,
                                    const AheadLimits& limits, std::unique_ptr<unpack::Unpacker>& unpacker,
                                    unpack::OutputWindow& window, Counts& before,
                                    std::uint64_t& ahead_bytes) {
    std::vector<std::uint8_t> chunk(DAT_CHUNK_SIZE);
    std::uint64_t at = 0;  // the stream position of the next raw byte
    std::uint64_t stop = limits.lead;
    bool found = false;  // stop is where the current job's block begins
    for (;;) {
        const std::uint16_t count = input.read(chunk);
        if (count == 0)
            return unpacker->state() == unpack::PairState::STOPPED ? unpack::StreamEnd::END_CODE
                                                                   : unpack::StreamEnd::CUT_SHORT;
        std::span<const std::uint8_t> rest(chunk.data(), count);
        while (!rest.empty()) {
            const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(rest.size(), stop - at));
            if (part != 0) {
                const unpack::FeedResult result =
                    unpacker->feed(unpack::ConstBuffer(rest.first(part)), window);
                if (result == unpack::FeedResult::ENDED) return unpack::StreamEnd::END_CODE;
                if (result == unpack::FeedResult::LOOPING) return unpack::StreamEnd::LOOPING;
                at += part;
                rest = rest.subspan(part);
            }
            if (at != stop) continue;
            AheadDecoder::Job job = ahead.current(false);
            if (!found && job.start) {
                found = true;
                stop = *job.start;
                continue;
            }
            // At the job's block, or as far as its search went.
            const bool cut = found && unpacker->between_blocks();
            if (cut) job = ahead.current(true);
            if (cut && job.end) {
                window.put(unpack::ConstBuffer(job.output));
                ahead_bytes += job.output.size();
                before.stream_bytes += unpacker->stream_bytes();
                before.blocks += unpacker->blocks();
                before.definitions += unpacker->definitions();
                ahead.take(unpacker);
                at = *job.end;
                input.seek(static_cast<std::uint32_t>(stream_offset + at));
                rest = {};
            } else {
                // Where it stopped is not this side's to know: the next
                // job begins no sooner than the rule allows from its start.
                job.end.reset();
                ahead.pass();
            }
            stop = std::max(AheadDecoder::next_from(job, limits), at);
            found = false;
        }
    }
}

// The decode in turn, from the stream's start.
void unpack_located(DatStreamInput& input, std::span<std::uint8_t> window_bytes, const HandOver& hand_over,
                    UnpackReport& report) {
    HandOverSink sink(hand_over, report.output_bytes);
    std::vector<std::uint8_t> chunk(DAT_CHUNK_SIZE);
    unpack::OutputWindow window(window_bytes, sink, unpack::OutputWindow::Writes::WHOLE_WINDOWS);
    sink.attach(window);
    const auto unpacker = std::make_unique<unpack::Unpacker>();
    const unpack::StreamEnd end = unpack::unpack_stream(input, chunk, *unpacker, window);
    window.finish();
    fill_report(end, input, *unpacker, Counts{}, report);
}

}  // namespace

UnpackReport unpack_dat(std::istream& dat, std::span<std::uint8_t> window_bytes, const HandOver& hand_over,
                        const ReadProgress& progress) {
    UnpackReport report;
    DatStreamInput input(dat, progress);
    if (locate_dat_stream(input, report)) unpack_located(input, window_bytes, hand_over, report);
    return report;
}

UnpackReport unpack_dat_ahead(std::istream& dat, const OpenAgain& open_again,
                              std::span<std::uint8_t> window_bytes, const HandOver& hand_over,
                              const ReadProgress& progress, const AheadLimits& limits) {
    UnpackReport report;
    DatStreamInput input(dat, progress);
    if (!locate_dat_stream(input, report)) return report;
    // Without a second reader or a thread to be had, the decode in turn
    // does it all.
    std::unique_ptr<AheadDecoder> ahead;
    if (std::unique_ptr<std::istream> again = open_again ? open_again() : nullptr) {
        try {
            ahead = std::make_unique<AheadDecoder>(std::move(again), report.stream_offset, limits);
        } catch (const std::system_error&) {
        }
    }
    if (!ahead) {
        unpack_located(input, window_bytes, hand_over, report);
        return report;
    }
    HandOverSink sink(hand_over, report.output_bytes);
    unpack::OutputWindow window(window_bytes, sink, unpack::OutputWindow::Writes::WHOLE_WINDOWS);
    sink.attach(window);
    auto unpacker = std::make_unique<unpack::Unpacker>();
    Counts before;
    const unpack::StreamEnd end = unpack_with_ahead(input, report.stream_offset, *ahead, limits, unpacker,
                                                    window, before, report.ahead_bytes);
    ahead.reset();
    window.finish();
    fill_report(end, input, *unpacker, before, report);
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
        case UnpackOutcome::READ_FAILED:
            return "read error";
    }
    return "?";
}

}  // namespace korpack
