#include "dos/host/files/search_table.h"

#include <cstring>

#include "dos/little_endian.h"
#include "dos/search_pattern.h"

namespace dos::host {
namespace {

constexpr std::uint8_t DTA_MARK = 0xD5;  // our search number follows

void store_id(FindData& dta, std::uint32_t id) {
    std::memset(dta.reserved, 0, sizeof dta.reserved);
    dta.reserved[0] = DTA_MARK;
    store_le32(std::span<std::uint8_t, 4>(dta.reserved + 1, 4), id);
}

bool load_id(const FindData& dta, std::uint32_t& id) {
    if (dta.reserved[0] != DTA_MARK) return false;
    id = load_le32(std::span<const std::uint8_t, 4>(dta.reserved + 1, 4));
    return true;
}

}  // namespace

Result SearchTable::first(std::unique_ptr<Listing> listing, const std::array<char, 11>& pattern,
                          std::uint8_t mask, FindData& dta) {
    Search search{std::move(listing), pattern, mask};
    const std::uint32_t id = ++last_id_;
    if (searches_.size() >= MOST_SEARCHES) searches_.erase(searches_.begin());
    Search& stored = searches_.emplace(id, std::move(search)).first->second;
    return deliver(id, stored, dta);
}

Result SearchTable::next(FindData& dta) {
    std::uint32_t id = 0;
    if (!load_id(dta, id)) return {true, ERROR_NO_MORE_FILES};
    const auto it = searches_.find(id);
    if (it == searches_.end()) return {true, ERROR_NO_MORE_FILES};
    return deliver(id, it->second, dta);
}

Result SearchTable::deliver(std::uint32_t id, Search& search, FindData& dta) {
    while (const std::optional<Listed> e = search.listing->next()) {
        if (e->dos_name.empty() || e->dos_name.size() > 12 || !mask_admits(search.mask, e->attributes) ||
            !matches_pattern(search.pattern, e->dos_name)) {
            continue;
        }
        store_id(dta, id);
        dta.attributes = e->attributes;
        dta.time = e->time;
        dta.date = e->date;
        dta.size = e->size;
        std::memset(dta.name, 0, sizeof dta.name);
        std::memcpy(dta.name, e->dos_name.data(), e->dos_name.size());
        return {false, 0};
    }
    searches_.erase(id);
    return {true, ERROR_NO_MORE_FILES};
}

}  // namespace dos::host
