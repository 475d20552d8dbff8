// INSTALL.EXE moves the installer's data by 3Fh and 40h alone.
#include "install/bulk_moves.h"

namespace install {

bool copy_in_bulk(Context&, std::uint16_t, std::uint16_t) { return false; }

BulkEnd extract_in_bulk(Context&, std::uint16_t, std::uint16_t) { return BulkEnd::NOT_IN_BULK; }

}  // namespace install
