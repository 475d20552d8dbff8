#include "unpack/pair_table.h"

namespace unpack {

void PairTable::reset() {
    // Whole entries, so that the loop is one of plain stores.
    for (unsigned code = 0; code < entries_.size(); ++code) {
        entries_[code] = PairEntry{Half{static_cast<std::uint8_t>(code), HalfKind::NOT_A_PAIR},
                                   Half{0, HalfKind::NOT_A_PAIR}};
    }
}

}  // namespace unpack
