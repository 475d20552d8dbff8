// Placeholder until the destination dialogue lands.
#include "install/destination.h"

namespace install {

void select_drive(Context&) {}
void select_directory(Context&) {}
bool change_dir(Context&, Ref) { return false; }

}  // namespace install
