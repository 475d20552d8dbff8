#include "unpack/pair_table.h"

namespace unpack {

void PairTable::reset() {
    for (unsigned code = 0; code < entries_.size(); ++code) {
        entries_[code].left = Half{static_cast<std::uint8_t>(code), HalfKind::NOT_A_PAIR};
    }
}

void PairTable::define(std::uint8_t code, std::uint8_t left, std::uint8_t right) {
    const HalfKind left_kind = is_pair(left) ? HalfKind::REFERENCE : HalfKind::LITERAL;
    const HalfKind right_kind = is_pair(right) ? HalfKind::REFERENCE : HalfKind::LITERAL;
    entries_[code] = PairEntry{Half{left, left_kind}, Half{right, right_kind}};
}

}  // namespace unpack
