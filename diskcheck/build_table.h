#pragma once

#include <string_view>

#include "diskcheck/run_context.h"

namespace diskcheck {

// Rebuilds the table from the current directory tree, skipping entries
// named own_name.
RunEnd build_table(RunContext& context, const char* table_path, std::string_view label,
                   std::string_view own_name);

}  // namespace diskcheck
