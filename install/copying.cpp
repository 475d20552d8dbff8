// Placeholder until file copying lands.
#include "install/copying.h"

namespace install {

void copy_file(Context&, Ref, Ref) {}
void ask_for_disk_2(Context&) {}

}  // namespace install
