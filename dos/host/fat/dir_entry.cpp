#include "dos/host/fat/dir_entry.h"

#include <cstring>

namespace dos::fat {
namespace {

bool allowed_in_name(unsigned char c) {
    if (c <= 0x20) return false;
    return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::string trimmed(const char* p, std::size_t n) {
    while (n > 0 && p[n - 1] == ' ') --n;
    return std::string(p, n);
}

}  // namespace

std::optional<RawName> raw_name_of(std::string_view name) {
    RawName raw;
    raw.fill(' ');
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
    if (dot != std::string_view::npos && ext.empty()) return std::nullopt;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const auto c = static_cast<unsigned char>(base[i]);
        if (!allowed_in_name(c) || (c >= 'a' && c <= 'z')) return std::nullopt;
        raw[i] = static_cast<char>(c);
    }
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const auto c = static_cast<unsigned char>(ext[i]);
        if (!allowed_in_name(c) || (c >= 'a' && c <= 'z')) return std::nullopt;
        raw[8 + i] = static_cast<char>(c);
    }
    if (static_cast<unsigned char>(raw[0]) == DELETED_MARK) raw[0] = static_cast<char>(STORED_E5);
    return raw;
}

std::uint8_t long_name_checksum(const RawName& raw) {
    std::uint8_t sum = 0;
    for (const char c : raw) {
        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + static_cast<std::uint8_t>(c));
    }
    return sum;
}

std::string DirEntry::name() const {
    RawName shown = raw;
    if (static_cast<unsigned char>(shown[0]) == STORED_E5) shown[0] = static_cast<char>(DELETED_MARK);
    if ((attributes & 0x08) != 0 && (attributes & 0x10) == 0) return trimmed(shown.data(), 11);
    const std::string base = trimmed(shown.data(), 8);
    const std::string ext = trimmed(shown.data() + 8, 3);
    return ext.empty() ? base : base + "." + ext;
}

DirEntry DirEntry::decode(std::span<const std::uint8_t, ENTRY_BYTES> b) {
    DirEntry e;
    std::memcpy(e.raw.data(), b.data(), 11);
    e.attributes = b[11];
    e.time = le16(&b[22]);
    e.date = le16(&b[24]);
    e.first_cluster = le16(&b[26]);
    e.size = le16(&b[28]) | (std::uint32_t{le16(&b[30])} << 16);
    return e;
}

void DirEntry::encode(std::span<std::uint8_t, ENTRY_BYTES> b) const {
    std::memcpy(b.data(), raw.data(), 11);
    b[11] = attributes;
    put16(&b[22], time);
    put16(&b[24], date);
    put16(&b[26], first_cluster);
    put16(&b[28], size);
    put16(&b[30], size >> 16);
}

}  // namespace dos::fat
