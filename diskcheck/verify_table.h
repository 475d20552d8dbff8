#pragma once

#include "diskcheck/run_context.h"

namespace diskcheck {

// Checks every file the table lists and prints a verdict line for each.
RunEnd verify_table(RunContext& context, const char* table_path);

}  // namespace diskcheck
