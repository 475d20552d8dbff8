#pragma once

#include <string_view>

#include "diskcheck/run_context.h"

namespace diskcheck {

// Rebuilds the table from the current directory tree, skipping entries
// of the checker's own name (the last part of table_path).
RunEnd build_table(RunContext& context, const char* table_path, std::string_view label);

}  // namespace diskcheck
