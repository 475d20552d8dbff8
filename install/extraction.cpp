// Placeholder until the unpacking stage lands.
#include "install/extraction.h"

namespace install {

void locate_packed_stream(Context&, std::uint16_t) {}
void extract_packed_file(Context&, std::uint16_t, std::uint16_t) {}

}  // namespace install
