// A program of another maker that tests use to make or judge images
// (mtools, dosfstools, dsktrans), found by find_tool and run with a
// watchdog, mtools told not to check geometry against physical drives.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/tool_lookup.h"

namespace kt_test {

// dir: its working directory; empty, the test's own.
inline ProcessResult outside_tool(const std::string& name, const std::vector<std::string>& args,
                                  const std::filesystem::path& dir = {}) {
    ProcessRun run;
    run.program = find_tool(name).string();
    run.args = args;
    run.env["MTOOLS_SKIP_CHECK"] = "1";
    run.working_dir = dir;
    run.give_up_after = std::chrono::seconds(60);
    return run_process(run);
}

}  // namespace kt_test
