// What a packed stream unpacks to, worked out from its pair tables without
// producing a byte. The run layer is followed through each pair's
// expansion once for every run state the pair is met in, so a table whose
// expansions double at each level costs no more than a flat one. It takes
// the stream as the unpacker does, chunk by chunk, and ends, counts and
// refuses looping tables exactly where the unpacker does.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "unpack/pair_layer.h"
#include "unpack/pair_table.h"
#include "unpack/run_layer.h"
#include "unpack/unpacker.h"

namespace korpack {

class ExpandedLength {
  public:
    // output_bytes() stays here once a stream describes more.
    static constexpr std::uint64_t MOST_OUTPUT = UINT64_MAX;

    unpack::FeedResult feed(std::span<const std::uint8_t> chunk);

    [[nodiscard]] unpack::PairState state() const { return state_; }
    [[nodiscard]] std::uint64_t output_bytes() const { return run_.output; }
    [[nodiscard]] std::uint32_t blocks() const { return header_.blocks(); }
    [[nodiscard]] std::uint32_t definitions() const { return header_.definitions(); }
    [[nodiscard]] std::uint32_t stream_bytes() const { return stream_bytes_; }

  private:
    // The run layer's state between two bytes.
    struct RunPoint {
        unpack::RunState state = unpack::RunState::COMMAND;
        std::uint16_t n = 0;
    };
    // What handing some bytes to the run layer did, and where it left it.
    struct Effect {
        std::uint64_t output = 0;
        RunPoint end;
        bool new_block = false;
        bool stop = false;
        std::uint32_t idle = 0;  // commands that output nothing (saturated)
    };
    // Per code of the current table: its expanded length (saturated) and
    // how many pairs the unpacker's walk of it descends at most.
    struct Shape {
        std::uint64_t length = 0;
        std::uint32_t depth = 0;  // LOOPS for a table that loops through it
    };
    static constexpr std::uint32_t LOOPS = 0xFFFFFFFF;
    // The unpacker's limit on commands without output (block breaks, empty
    // runs) that one packed byte may stand for.
    static constexpr std::uint32_t MAX_IDLE = unpack::MAX_IDLE_COMMANDS;

    static void step(std::uint8_t byte, Effect& effect);
    static void apply(const Effect& part, Effect& effect);
    [[nodiscard]] bool expand(unpack::Half half, std::uint32_t chain, Effect& effect);
    [[nodiscard]] bool expand_whole(std::uint8_t code, Effect& effect);
    const Effect& effect_of(std::uint8_t code, RunPoint start);
    const Shape& shape(std::uint8_t code);
    void start_body();
    void enter_state(unpack::PairState next);

    unpack::PairState state_ = unpack::PairState::COUNT;
    // The run layer as it stands, all output so far, and what it asked of
    // the pair layer while the current raw byte was handled.
    Effect run_;
    unpack::BlockHeader header_;
    std::uint32_t stream_bytes_ = 0;

    // The unpacker's flat expansions are used only where its walk's checks
    // could not fire inside them, so the walk is what counts here.
    unpack::PairTable table_;
    enum class Mark : std::uint8_t { UNSEEN, ACTIVE, DONE };
    std::array<Mark, 256> marks_{};
    std::array<Shape, 256> shapes_{};
    // Effects of whole expansions, by code and the run state they began in.
    std::unordered_map<std::uint32_t, Effect> effects_;
};

}  // namespace korpack
