// The generated content of the demo's KORVAL.LFF: what a VGA game of its
// day carries, in its typical proportions. Level maps and screens are long
// runs, palettes and sprites repeat patterns, the text is text, and the
// digitised sound (music, effects, the spoken lines) is noise that no packer
// shrinks: so much of it that KORVAL.DAT, as the real game's, does not fit
// on disk 1 and KORVAL.2 carries a real part of it.
#pragma once

#include <vector>

#include "tools/mkdisks/library_file.h"

namespace mkdisks {

std::vector<Resource> make_demo_resources();

}  // namespace mkdisks
