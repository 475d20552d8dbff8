// The benchmarks' data, made on the spot and the same on every machine:
// English-like text and game-like data (palettes, tiles, maps, sprites,
// some noise). Generation has its own random numbers and arithmetic, so
// the bytes do not depend on the standard library's distributions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace bench_data {

enum class Kind { TEXT, GAME };

inline constexpr Kind KINDS[] = {Kind::TEXT, Kind::GAME};

[[nodiscard]] std::string_view name(Kind kind);
// "text" or "game"; false for anything else.
bool parse_kind(std::string_view text, Kind& kind);

// The first `size` bytes of the kind's data for `seed`.
[[nodiscard]] std::vector<std::uint8_t> make(Kind kind, std::size_t size, std::uint64_t seed = 1);

// The same bytes as make() gives, handed on in pieces of at most about a
// MiB, so that any amount can be written in fixed memory.
void stream(Kind kind, std::uint64_t size, const std::function<void(std::span<const std::uint8_t>)>& take,
            std::uint64_t seed = 1);

// The same bytes written to a file (made anew); false when it cannot be written.
bool write_file(Kind kind, std::uint64_t size, const std::filesystem::path& path, std::uint64_t seed = 1);

}  // namespace bench_data
