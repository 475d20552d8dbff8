#include "dos/host/fat/dir_entry.h"

#include <cstring>

#include "dos/ascii_case.h"
#include "dos/file_attributes.h"
#include "dos/little_endian.h"
#include "dos/search_pattern.h"

namespace dos::fat {
namespace {

// Upper case only: the directory holds names as DOS made them.
bool allowed_in_name(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || ascii_upper(c) != c) return false;
    return std::strchr("\"*+,./:;<=>?[\\]|", u) == nullptr;
}

bool allowed_part(std::string_view part) {
    for (const char c : part) {
        if (!allowed_in_name(c)) return false;
    }
    return true;
}

std::string trimmed(const char* p, std::size_t n) {
    while (n > 0 && p[n - 1] == ' ') --n;
    return std::string(p, n);
}

}  // namespace

std::optional<RawName> raw_name_of(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
    if (dot != std::string_view::npos && ext.empty()) return std::nullopt;
    if (!allowed_part(base) || !allowed_part(ext)) return std::nullopt;
    // Neither part holds '*' or a second '.': the FCB form is the name padded.
    RawName raw = fcb_form(name);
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

bool DirEntry::is_label() const {
    return (attributes & ATTR_VOLUME_LABEL) != 0 && (attributes & ATTR_DIRECTORY) == 0;
}

std::string DirEntry::name() const {
    RawName shown = raw;
    if (static_cast<unsigned char>(shown[0]) == STORED_E5) shown[0] = static_cast<char>(DELETED_MARK);
    if (is_label()) return trimmed(shown.data(), 11);
    const std::string base = trimmed(shown.data(), 8);
    const std::string ext = trimmed(shown.data() + 8, 3);
    return ext.empty() ? base : base + "." + ext;
}

DirEntry DirEntry::decode(std::span<const std::uint8_t, ENTRY_BYTES> b) {
    DirEntry e;
    std::memcpy(e.raw.data(), b.data(), 11);
    e.attributes = b[11];
    e.time = load_le16(b.subspan<22, 2>());
    e.date = load_le16(b.subspan<24, 2>());
    e.first_cluster = load_le16(b.subspan<26, 2>());
    e.size = load_le32(b.subspan<28, 4>());
    return e;
}

void DirEntry::encode(std::span<std::uint8_t, ENTRY_BYTES> b) const {
    std::memcpy(b.data(), raw.data(), 11);
    b[11] = attributes;
    store_le16(b.subspan<22, 2>(), time);
    store_le16(b.subspan<24, 2>(), date);
    store_le16(b.subspan<26, 2>(), static_cast<std::uint16_t>(first_cluster));
    store_le32(b.subspan<28, 4>(), size);
}

}  // namespace dos::fat
