// Copying and joining of the distribution files.
#pragma once

#include "install/context.h"

namespace install {

// What a copy does with the destination: KORVAL.1 creates KORVAL.DAT and
// leaves it open; KORVAL.2 is appended to that open file and closes it.
struct DestUse {
    bool create_dest;  // create dest_name in the destination directory
    bool close_dest;   // close it after the copy
};

void copy_file(Context& ctx, Ref source_name, Ref dest_name, DestUse use);
void ask_for_disk_2(Context& ctx);

}  // namespace install
