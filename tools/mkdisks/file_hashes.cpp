#include "tools/mkdisks/file_hashes.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace mkdisks {

std::string FileHashes::crc32_text() const {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc32));
    return text;
}

std::string FileHashes::sha1_text() const {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : sha1) {
        text += DIGITS[b >> 4];
        text += DIGITS[b & 0x0F];
    }
    return text;
}

HashRun::HashRun() : crc32_(static_cast<std::uint32_t>(::crc32(0L, Z_NULL, 0))) {}

void HashRun::add(std::span<const std::uint8_t> bytes) {
    sha1_.add(bytes);
    // zlib takes a length of 32 bits at a time.
    while (!bytes.empty()) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), UINT_MAX);
        crc32_ = static_cast<std::uint32_t>(::crc32(crc32_, bytes.data(), static_cast<uInt>(n)));
        bytes = bytes.subspan(n);
    }
}

FileHashes HashRun::finish() {
    FileHashes h;
    h.crc32 = crc32_;
    h.sha1 = sha1_.finish();
    return h;
}

}  // namespace mkdisks
