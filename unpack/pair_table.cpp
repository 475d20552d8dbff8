#include "unpack/pair_table.h"

namespace unpack {

void PairTable::reset() {
    for (unsigned code = 0; code < entries_.size(); ++code) {
        entries_[code].left = Half{static_cast<std::uint8_t>(code), HalfKind::NOT_A_PAIR};
    }
}

}  // namespace unpack
