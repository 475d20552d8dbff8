// The installer's only output routine.
#pragma once

#include "install/context.h"

namespace install {

// Outputs the message at `message`, codes expanded, through 80-byte
// gathered writes to handle 1.
void print_message(Context& ctx, Ref message);

}  // namespace install
