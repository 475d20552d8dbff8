// Processor, DOS version and VGA; each ends the program with its message
// when the machine falls short.
#pragma once

#include "install/context.h"

namespace install {

void check_processor(Context& ctx);
void check_dos_version(Context& ctx);
void check_vga(Context& ctx);

}  // namespace install
