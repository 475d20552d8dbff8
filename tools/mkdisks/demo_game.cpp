#include "tools/mkdisks/demo_game.h"

#include "tools/mkdisks/demo_executable.h"
#include "tools/mkdisks/demo_readme.h"
#include "tools/mkdisks/demo_resources.h"
#include "tools/mkdisks/library_file.h"

namespace mkdisks {

GameFiles make_demo_game() {
    return {make_demo_executable(), make_demo_readme(), make_library_file(make_demo_resources())};
}

}  // namespace mkdisks
