// Directory search (4Eh, 4Fh). The DTA's reserved bytes carry the search's
// id and the next slot, so searches nest and a copied DTA resumes alone.
#include <algorithm>
#include <cstring>

#include "dos/little_endian.h"
#include "dos/search_pattern.h"
#include "dos/sim/sim_machine.h"
#include "dos/sim/sim_state.h"

namespace dos {

namespace {

// Sets the first Result field for failure and carries the DOS error code in the second; success is
// written as {false, 0}.
constexpr Result fail(std::uint16_t error) { return {true, error}; }

void store_u32(std::uint8_t* bytes, std::uint32_t value) {
    store_le32(std::span<std::uint8_t, 4>(bytes, 4), value);
}

std::uint32_t load_u32(const std::uint8_t* bytes) {
    return load_le32(std::span<const std::uint8_t, 4>(bytes, 4));
}

void fill_entry(FindData& dta, std::string_view name, std::uint8_t attributes, std::uint32_t size) {
    dta.attributes = attributes;
    dta.time = 0;
    dta.date = 0;
    dta.size = size;
    std::memset(dta.name, 0, sizeof dta.name);
    // Copying at most one byte less than the field keeps the last zero of the memset, so the name
    // stays terminated however long it is.
    std::memcpy(dta.name, name.data(), std::min(name.size(), sizeof dta.name - 1));
}

// Delivers the next entry of the search at or after slot, or fails with 18.
Result continue_search(const sim::Search& search, std::uint32_t id, std::uint32_t slot, FindData& dta) {
    // With dot entries, slots 0 and 1 are "." and ".." and child i is slot i + 2; without them
    // child i is slot i. Three children thus end at 5 or at 3.
    const std::uint32_t dots = search.with_dot_entries ? 2 : 0;
    const std::uint32_t end = dots + static_cast<std::uint32_t>(search.dir->children.size());
    for (; slot < end; ++slot) {
        std::string_view name;
        std::uint8_t attributes = ATTR_DIRECTORY;
        std::uint32_t size = 0;
        if (slot < dots) {
            name = slot == 0 ? "." : "..";
        } else {
            const sim::Node& node = *search.dir->children[slot - dots];
            name = node.name;
            attributes = node.attributes;
            size = node.is_dir() ? 0 : static_cast<std::uint32_t>(node.bytes.size());
        }
        if (!mask_admits(search.attributes, attributes) || !matches_pattern(search.pattern, name)) continue;
        fill_entry(dta, name, attributes, size);
        store_u32(dta.reserved, id);
        // The slot after the match is stored, so a match at slot 2 makes the next call start at 3.
        store_u32(dta.reserved + 4, slot + 1);
        return {false, 0};
    }
    // A repeated find_next fails again from here, unless children have been added to the directory
    // since.
    store_u32(dta.reserved + 4, end);
    return fail(ERROR_NO_MORE_FILES);
}

}  // namespace

Result SimMachine::find_first(const char* pattern, std::uint8_t attributes, FindData& dta) {
    const sim::DosPath parsed = state_->parse(pattern, true);
    if (parsed.error != 0 || parsed.empty || parsed.trailing_separator || parsed.names_dir) {
        return fail(ERROR_PATH_NOT_FOUND);
    }
    if (parsed.name_refused) return fail(ERROR_FILE_NOT_FOUND);
    // Runs the whole search against the disk now in the drive. Each try that finds the directory
    // takes a new id and keeps its Search under it, even when no entry matches.
    const auto search_disk = [&](FindData& into) {
        auto dir = state_->parent_dir(parsed);
        if (!dir) return fail(ERROR_PATH_NOT_FOUND);
        const std::uint32_t id = state_->next_search_id++;
        // A pattern in the root has one component and gets no dot entries; C:\SUB\*.* has two and
        // gets them.
        const sim::Search& search = state_->searches[id] = {dir, fcb_form(parsed.components.back()),
                                                            attributes, parsed.components.size() > 1};
        std::memset(into.reserved, 0, sizeof into.reserved);
        return continue_search(search, id, 0, into);
    };
    const Result found = search_disk(dta);
    if (found.ok()) return found;
    FindData scratch{};
    // Other disks are tried on a scratch block, since only a yes or no is wanted. The disk that
    // matches stays in the drive, and the search then runs again to fill the caller's block. If
    // none matches, the first disk's error stands.
    if (!state_->change_disk_for(parsed.drive, [&] { return search_disk(scratch).ok(); })) return found;
    return search_disk(dta);
}

Result SimMachine::find_next(FindData& dta) {
    const std::uint32_t id = load_u32(dta.reserved);
    const auto search = state_->searches.find(id);
    if (search == state_->searches.end()) return fail(ERROR_NO_MORE_FILES);
    // Pattern, attributes and directory come from the stored Search, so a disk change in between
    // does not redirect the search.
    return continue_search(search->second, id, load_u32(dta.reserved + 4), dta);
}

}  // namespace dos
