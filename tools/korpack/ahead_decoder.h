// A second decoder on a thread of its own, for a host with processors to
// spare: it finds places further on in the stream that seem to begin a
// block and unpacks from each into a buffer of its own, one job after
// another, up to two ahead. The first decoder takes a job's output and
// decoder over only when it reaches that place in the state a fresh
// decoder starts in, between two blocks, so the output is always the
// stream decoded in turn; otherwise the job is passed by.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "tools/korpack/block_start_search.h"
#include "tools/korpack/dat_stream_input.h"
#include "unpack/unpacker.h"

namespace korpack {

// Each job's buffer, a multiple of unpack::WRITE_SIZE. A job stops with
// `room_kept` left, looking at the room after each `piece` raw bytes; the
// next one looks for a block start `lead` raw bytes after it, which the
// first decoder unpacks meanwhile, and as far as `search` raw bytes on.
struct AheadLimits {
    std::size_t output = std::size_t{1} << 19;
    std::size_t room_kept = std::size_t{1} << 17;
    std::size_t piece = 8192;
    std::uint64_t lead = std::uint64_t{1} << 18;
    std::uint64_t search = std::uint64_t{1} << 18;
};

class AheadDecoder {
  public:
    // `dat` is KORVAL.DAT opened once more, the stream at `stream_offset`.
    AheadDecoder(std::unique_ptr<std::istream> dat, std::uint32_t stream_offset, AheadLimits limits = {});
    AheadDecoder(const AheadDecoder&) = delete;
    AheadDecoder& operator=(const AheadDecoder&) = delete;
    ~AheadDecoder();

    // What a job did: the block start it found, and what it unpacked from
    // there when it stopped between two raw bytes with the stream going
    // on: the output, and where in the stream it stopped.
    struct Job {
        std::uint64_t from = 0;  // where its search began
        std::optional<std::uint64_t> start;
        std::optional<std::uint64_t> end;
        std::span<const std::uint8_t> output;
    };
    // The first job's search begins at `lead`, each next one's after the
    // last: both decoders know where from what the last one did.
    [[nodiscard]] static std::uint64_t next_from(const Job& last, const AheadLimits& limits);

    // The current job once its search is done; the output and end once it
    // is done too, with `whole`.
    [[nodiscard]] Job current(bool whole);
    // Done with the current job: its decoder, swapped for `unpacker`, goes
    // on from its end in the caller's hands. Its buffer goes to the job
    // after the next.
    void take(std::unique_ptr<unpack::Unpacker>& unpacker);
    void pass();

  private:
    struct Slot {
        std::vector<std::uint8_t> output;
        std::unique_ptr<unpack::Unpacker> unpacker;
        Job job;
        bool searched = false;
        bool done = false;
        bool busy = false;                // from its search to its release
        std::atomic<bool> passed{false};  // released before it was done
    };

    void run();
    [[nodiscard]] std::optional<std::uint64_t> search(std::uint64_t from);
    // The output's size when it stopped as it should, nothing otherwise.
    [[nodiscard]] std::optional<std::size_t> decode(Slot& slot, std::uint64_t start, std::uint64_t& end);
    [[nodiscard]] bool seek(std::uint64_t position);
    void release(std::unique_lock<std::mutex>& lock);

    std::unique_ptr<std::istream> dat_;
    DatStreamInput input_;
    std::uint32_t stream_offset_;
    AheadLimits limits_;
    std::vector<std::uint8_t> raw_;
    BlockStartSearch starts_;
    std::array<Slot, 2> slots_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> quit_{false};
    std::size_t first_ = 0;  // the slot of the current job
    std::thread thread_;
};

}  // namespace korpack
