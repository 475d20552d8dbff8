// A program of another maker that end-to-end tests use to make or judge
// images (mtools, dosfstools, dsktrans), run with a watchdog, mtools told
// not to check geometry against physical drives.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/tool_lookup.h"

namespace kit_test {

inline kt_test::ProcessResult outside_tool(const std::string& name, const std::vector<std::string>& args) {
    kt_test::ProcessRun run;
    run.program = kt_test::find_tool(name).string();
    run.args = args;
    run.env["MTOOLS_SKIP_CHECK"] = "1";
    run.give_up_after = std::chrono::seconds(60);
    return kt_test::run_process(run);
}

}  // namespace kit_test
