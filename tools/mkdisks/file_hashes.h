// The hashes preservation catalogues list for a file or an image: CRC-32
// (zlib's) and SHA-1 (nettle's), taken in one pass over its bytes.
#pragma once

#include <nettle/sha1.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace mkdisks {

struct FileHashes {
    std::uint32_t crc32 = 0;
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> sha1{};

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
    sha1_ctx sha1_;
};

}  // namespace mkdisks
