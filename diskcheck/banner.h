#pragma once

#include "diskcheck/console.h"

namespace diskcheck {

// The three banner lines both modes begin with.
void print_banner(Console& console);

}  // namespace diskcheck
