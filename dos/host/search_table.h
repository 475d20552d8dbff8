// Directory searches (4Eh, 4Fh) in progress, each known by the number it
// keeps in the reserved bytes of its DTA, so searches may nest.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dos/host/host_tree.h"
#include "dos/machine.h"

namespace dos::host {

class SearchTable {
  public:
    // Starts a search of dir (a folder of tree; at_root: the drive's root,
    // which has no "." and ".." entries) for names matching pattern, with
    // DOS's attribute rule for mask, and delivers the first match.
    // The tree must outlive the search.
    Result first(const HostTree& tree, const std::filesystem::path& dir, bool at_root,
                 const std::array<char, 11>& pattern, std::uint8_t mask, FindData& dta);
    Result next(FindData& dta);

  private:
    struct Search {
        const HostTree* tree = nullptr;
        std::filesystem::path dir;
        std::vector<std::string> names;  // host names; "." and ".." first in subdirectories
        std::size_t next = 0;
        std::array<char, 11> pattern{};
        std::uint8_t mask = 0;
    };
    // Searches a program has left unfinished are dropped, oldest first,
    // past this many.
    static constexpr std::size_t MOST_SEARCHES = 64;

    Result deliver(std::uint32_t id, Search& search, FindData& dta);

    std::map<std::uint32_t, Search> searches_;
    std::uint32_t last_id_ = 0;
};

}  // namespace dos::host
