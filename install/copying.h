// Copying and joining of the distribution files.
#pragma once

#include "install/context.h"

namespace install {

// create_dest and close_dest are set in the data area before the call.
void copy_file(Context& ctx, Ref source_name, Ref dest_name);
void ask_for_disk_2(Context& ctx);

}  // namespace install
