// Runs DOS command lines in a headless DOSBox and recovers the last one's
// exit code exactly. Drives are host folders or floppy images; the harness
// keeps its own files (the batch file, keys, redirected output and the exit
// code) on drive Y:, a scratch folder, so the test's drives hold only what
// the test put there. Every run has a time limit: a DOS program waiting for
// a key past the end of its redirected input would wait for ever.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/kit_support.h"
#include "tests/support/process.h"
#include "tests/support/tool_lookup.h"

namespace dosbox_test {

namespace fs = std::filesystem;

struct Mount {
    char letter;
    fs::path host;
    std::string options;  // "-t floppy", "-freesize 1", ...
    bool image = false;   // a disk image (imgmount) rather than a folder
};

struct DosRun {
    std::vector<Mount> mounts;
    std::vector<std::string> config;  // extra configuration lines, e.g. "[dosbox]", "machine=ega"
    std::vector<std::string> setup;   // autoexec lines before the drive change, e.g. "ver set 2 11"
    char start_drive = 'C';
    std::vector<std::string> commands;  // the batch file; the exit code is the last one's
    std::string keys;                   // Y:\KEYS.TXT, for "< Y:\KEYS.TXT"
    std::chrono::seconds time_limit{60};
};

struct DosResult {
    bool finished = false;  // DOSBox ran the batch file to its end in time
    int exit_code = -1;
    std::string output;                          // Y:\OUT.TXT, for "> Y:\OUT.TXT"
    std::map<std::string, std::string> y_files;  // every file left on Y:, by name
    std::string log;                             // what DOSBox itself said
};

inline fs::path dosbox_program() { return kt_test::find_tool("dosbox"); }

// Skips the calling test where DOSBox is not installed.
#define KT_REQUIRE_DOSBOX()                                                          \
    do {                                                                             \
        if (::dosbox_test::dosbox_program().empty())                                 \
            GTEST_SKIP() << kt_test::missing_tools({"dosbox"}) << ": the DOS programs are not run"; \
    } while (false)

inline std::string dos_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

inline DosResult run_in_dosbox(const DosRun& run) {
    const kt_test::ScratchFolder y("dosbox_y");
    // IF ERRORLEVEL n holds for n and above, so the chain tests from 255
    // down and writes the first that holds; IF, GOTO and ECHO leave the
    // exit code alone.
    std::vector<std::string> batch = {"@echo off"};
    batch.insert(batch.end(), run.commands.begin(), run.commands.end());
    for (int n = 255; n >= 1; --n)
        batch.push_back("if errorlevel " + std::to_string(n) + " goto e" + std::to_string(n));
    batch.push_back("echo 0>Y:\\RC.TXT");
    batch.push_back("goto end");
    for (int n = 255; n >= 1; --n) {
        batch.push_back(":e" + std::to_string(n));
        batch.push_back("echo " + std::to_string(n) + ">Y:\\RC.TXT");
        batch.push_back("goto end");
    }
    batch.push_back(":end");
    kit_test::write_file(y.path() / "RUN.BAT", dos_lines(batch));
    kit_test::write_file(y.path() / "KEYS.TXT", run.keys);

    std::vector<std::string> conf = run.config;
    conf.push_back("[autoexec]");
    for (const Mount& m : run.mounts) {
        conf.push_back(std::string(m.image ? "imgmount " : "mount ") + m.letter + " \"" + m.host.string() +
                       "\" " + m.options);
    }
    conf.push_back("mount y \"" + y.path().string() + "\"");
    conf.insert(conf.end(), run.setup.begin(), run.setup.end());
    conf.push_back(std::string(1, run.start_drive) + ":");
    conf.push_back("call y:\\run.bat");
    conf.push_back("exit");
    std::string conf_text;
    for (const std::string& line : conf) conf_text += line + "\n";
    kit_test::write_file(y.path() / "run.conf", conf_text);

    kt_test::ProcessRun process;
    process.program = dosbox_program().string();
    process.args = {"-conf", (fs::path(KT_DOSBOX_DIR) / "dosbox.conf").string(), "-conf",
                    (y.path() / "run.conf").string()};
    // DOSBox keeps a configuration of its own in HOME: a scratch one here.
    process.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", y.path().string()}};
    process.give_up_after = run.time_limit;
    const kt_test::ProcessResult ran = kt_test::run_process(process);

    DosResult result;
    result.log = ran.out + ran.err;
    for (const auto& entry : fs::directory_iterator(y.path()))
        result.y_files[entry.path().filename().string()] = kit_test::read_file(entry.path());
    result.output = result.y_files["OUT.TXT"];
    const std::string code = kit_test::read_file(y.path() / "RC.TXT");
    result.finished = !ran.killed_by_watchdog && !code.empty();
    if (result.finished) result.exit_code = std::stoi(code);
    return result;
}

}  // namespace dosbox_test
