// The hashes preservation catalogues list for a file or an image: CRC-32
// (zlib's) and SHA-1 (the system's: sha1.h), taken in one pass over its
// bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "tools/mkdisks/sha1.h"

namespace mkdisks {

struct FileHashes {
    std::uint32_t crc32 = 0;
    std::array<std::uint8_t, Sha1::BYTES> sha1{};

    // Lower-case hexadecimal, as catalogues print them.
    [[nodiscard]] std::string crc32_text() const;
    [[nodiscard]] std::string sha1_text() const;
};

class HashRun {
  public:
    HashRun();
    void add(std::span<const std::uint8_t> bytes);
    [[nodiscard]] FileHashes finish();

  private:
    std::uint32_t crc32_;
    Sha1 sha1_;
};

}  // namespace mkdisks
