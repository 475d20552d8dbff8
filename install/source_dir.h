#pragma once

#include "install/context.h"

namespace install {

// Sets source_dir from the program path at the end of the environment.
void find_source_dir(Context& ctx);

// Tidies the NUL-terminated text at `text` in place.
void normalise_text(Context& ctx, Ref text);

}  // namespace install
