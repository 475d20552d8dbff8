// Data no one here wrote, from the machine's own files: English text (the
// licence texts, the documentation's plain texts and the manual pages,
// decompressed) and binary data (game data of installed Debian games,
// fonts and shared libraries). Each family's files are taken in sorted
// order and the families in turn, a file at a time, until the size asked
// for; the data is repeated when the files run short. The same machine
// gives the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench_data {

enum class RealKind { TEXT, BINARY };

struct Gathered {
    std::vector<std::uint8_t> bytes;
    // What the bytes are: the files of each family taken, how often they
    // were repeated, and any family the machine lacks.
    std::string description;
};

// The first `size` bytes of the kind's data; empty when the machine has no
// such files at all.
[[nodiscard]] Gathered gather(RealKind kind, std::uint64_t size);

// The regular files under root (symbolic links are left out, so that no
// file comes twice), in sorted order, that `wanted` takes; with recursive,
// in every folder below it too.
[[nodiscard]] std::vector<std::filesystem::path> files_under(
    const std::filesystem::path& root, bool recursive, const std::function<bool(const std::filesystem::path&)>& wanted);

// 1234567 as "1,234,567".
[[nodiscard]] std::string with_commas(std::uint64_t n);

// Repeats bytes (not empty) until they are size long; what a description
// adds to say so, empty where they were long enough.
std::string repeat_to_fill(std::vector<std::uint8_t>& bytes, std::uint64_t size);

}  // namespace bench_data
