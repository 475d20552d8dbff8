#pragma once

#include "checktable/buffered_stream.h"
#include "diskcheck/checker.h"
#include "diskcheck/run_context.h"

namespace diskcheck {

// Checks every file the table lists and prints a verdict line for each;
// the listener, when there is one, hears of each file too.
RunEnd verify_table(RunContext& context, const char* table_path, VerifyListener* listener = nullptr);

// Opens, sums and closes one file through the stream: OK with its sum, or
// why not.
[[nodiscard]] FileSum sum_with(checktable::BufferedStream& file, const char* path);

}  // namespace diskcheck
