// Directory searches (4Eh, 4Fh) in progress, each known by the number it
// keeps in the reserved bytes of its DTA, so searches may nest.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dos/machine.h"
#include "dos/search_pattern.h"

namespace dos::host {

// One directory entry as a search shows it.
struct Listed {
    std::string dos_name;  // 8.3, upper case; an empty name: the entry has gone
    std::uint8_t attributes = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t size = 0;
};

// The entries of one directory in the disk's order, "." and ".." first in
// a subdirectory.
class Listing {
  public:
    virtual ~Listing() = default;
    // The next entry; nothing past the last.
    virtual std::optional<Listed> next() = 0;
};

class SearchTable {
  public:
    // Starts a search of a listing for names matching pattern, with DOS's
    // attribute rule for mask, and delivers the first match.
    Result first(std::unique_ptr<Listing> listing, const FcbName& pattern, std::uint8_t mask, FindData& dta);
    Result next(FindData& dta);

  private:
    struct Search {
        std::unique_ptr<Listing> listing;
        FcbName pattern{};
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
