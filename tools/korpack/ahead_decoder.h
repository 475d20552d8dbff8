// A second decoder on a thread of its own, for a host with processors to
// spare: it finds a block that seems to begin further on in the stream
// and unpacks from there into a buffer of its own. The first decoder takes
// that output and that decoder over only when it reaches the same place in
// the state a fresh decoder starts in, between two blocks, so the output
// is always the stream decoded in turn; otherwise the work is dropped.
#pragma once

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

// The second decoder's buffer, a multiple of unpack::WRITE_SIZE, and how
// it goes: it stops with `room_kept` left, looking at the room after each
// `piece` raw bytes, and looks for a block start `search` raw bytes far.
struct AheadLimits {
    std::size_t output = std::size_t{1} << 20;
    std::size_t room_kept = std::size_t{1} << 18;
    std::size_t piece = 8192;
    std::size_t search = std::size_t{1} << 18;
};

class AheadDecoder {
  public:
    // `dat` is KORVAL.DAT opened once more, the stream at `stream_offset`.
    AheadDecoder(std::unique_ptr<std::istream> dat, std::uint32_t stream_offset, AheadLimits limits = {});
    AheadDecoder(const AheadDecoder&) = delete;
    AheadDecoder& operator=(const AheadDecoder&) = delete;
    ~AheadDecoder();

    // Drops what it was doing and looks for a block at or after stream
    // position `from`, to unpack from there.
    void begin(std::uint64_t from);
    // Waits for the search: where that block begins, nothing when none was
    // found.
    [[nodiscard]] std::optional<std::uint64_t> start();

    // What it unpacked from start() on, once it is done, when it stopped
    // between two raw bytes with the stream going on: the output, where in
    // the stream it stopped, and the decoder there.
    struct Result {
        std::span<const std::uint8_t> output;
        std::uint64_t end = 0;
    };
    [[nodiscard]] std::optional<Result> result();
    // Swaps `unpacker` for its decoder, after result(): the caller goes on
    // from Result::end with it, and the old one is reused.
    void hand_over(std::unique_ptr<unpack::Unpacker>& unpacker);

  private:
    void run();
    [[nodiscard]] std::optional<std::uint64_t> search(std::uint64_t from);
    // The output's size when it stopped as it should, nothing otherwise.
    [[nodiscard]] std::optional<std::size_t> decode(std::uint64_t start, std::uint64_t& end);
    [[nodiscard]] bool dropped();
    [[nodiscard]] bool seek(std::uint64_t position);

    std::unique_ptr<std::istream> dat_;
    DatStreamInput input_;
    std::uint32_t stream_offset_;
    AheadLimits limits_;
    std::vector<std::uint8_t> output_;
    std::vector<std::uint8_t> raw_;
    BlockStartSearch starts_;
    std::unique_ptr<unpack::Unpacker> unpacker_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool quit_ = false;
    bool pending_ = false;  // a job was begun and not taken up yet
    std::uint64_t from_ = 0;
    // Counts the jobs begun: the work of one that is no longer the last is dropped.
    std::atomic<std::uint64_t> job_{0};
    std::uint64_t job_seen_ = 0;  // the thread's job
    bool searched_ = false;
    std::optional<std::uint64_t> start_;
    bool done_ = false;
    std::optional<Result> result_;
    std::thread thread_;
};

}  // namespace korpack
