// The run layer of the packed-stream format, from the packer's side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korpack {

// Command bytes of the run layer.
enum : std::uint8_t {
    END_OF_STREAM = 0x00,
    LONG_LITERAL = 0x40,
    NEW_BLOCK = 0x80,
    LONG_REPEAT = 0xC0,
};

inline constexpr std::size_t SHORT_RUN_MAX = 63;
inline constexpr std::size_t LONG_RUN_MAX = 16383;

// Appends the commands that output `data` to `commands`. Runs of at least
// `min_repeat` equal bytes become repeat commands, the rest literal runs.
// Returns the length of the shortest run made a repeat (SIZE_MAX when
// none was): any threshold from min_repeat to it gives the same commands.
std::size_t encode_runs(std::span<const std::uint8_t> data, std::size_t min_repeat,
                 std::vector<std::uint8_t>& commands);

}  // namespace korpack
