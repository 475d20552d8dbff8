// What the kit's end-to-end tests share: drives laid out from the demo disk
// set made at build time.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/built_programs.h"
#include "tests/support/files.h"
#include "tests/support/outside_tool.h"
#include "tests/support/process.h"
#include "tests/support/scratch_folder.h"

namespace kit_test {

namespace fs = std::filesystem;

using kt_test::everything_in;
using kt_test::outside_tool;
using kt_test::read_file;
using kt_test::write_file;

// Bytes no packer shrinks, so KORVAL.DAT is about as long as the data.
inline std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

inline std::vector<std::string> file_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every file of a folder tree by its relative path, with its bytes.
inline std::map<std::string, std::string> tree_snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), dir).string()] = read_file(entry.path());
    }
    return files;
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Path to verdict, from the checker's "Checking file, " lines.
inline std::map<std::string, std::string> verdicts(const std::string& output) {
    std::map<std::string, std::string> result;
    const std::string lead = "Checking file, ";
    for (const std::string& line : lines_of(output)) {
        if (!line.starts_with(lead)) continue;
        // The path is padded to 32 columns; the kit's paths are all shorter.
        const std::string path = line.substr(lead.size(), 32);
        result[path.substr(0, path.find(' '))] =
            line.size() > lead.size() + 32 ? line.substr(lead.size() + 32) : "";
    }
    return result;
}

// A floppy drive A: (disk 1's files, and KORVAL.2 beside them when the
// second disk is "inserted") and an empty hard disk C:, in a scratch folder.
class DemoDrives {
  public:
    explicit DemoDrives(bool with_disk2) : root_("kit_drives") {
        fs::create_directories(a());
        fs::create_directories(c());
        for (const auto& entry : fs::directory_iterator(demo() / "disk1")) {
            fs::copy_file(entry.path(), a() / entry.path().filename());
        }
        if (with_disk2) fs::copy_file(demo() / "disk2" / "KORVAL.2", a() / "KORVAL.2");
    }

    static fs::path demo() { return KT_DEMO_DIR; }
    fs::path root() const { return root_.path(); }
    fs::path a() const { return root_.path() / "A"; }
    fs::path c() const { return root_.path() / "C"; }
    std::string dosdrives() const { return "A=" + a().string() + ";C=" + c().string(); }

  private:
    kt_test::ScratchFolder root_;
};

// The disk's INSTALL.EXE is for DOS; on the host the built installer is
// started in drive A:'s folder, which makes A:\ its own directory, as if a
// user had typed INSTALL at that prompt.
inline kt_test::ProcessRun install_run(const DemoDrives& drives, const std::string& keys,
                                       const std::string& dosdrives) {
    kt_test::ProcessRun run;
    run.program = KT_INSTALL_PROGRAM;
    run.env["DOSDRIVES"] = dosdrives;
    run.working_dir = drives.a();
    run.input = keys;
    return run;
}

inline kt_test::ProcessResult run_install(const DemoDrives& drives, const std::string& keys,
                                          const std::string& dosdrives) {
    return kt_test::run_process(install_run(drives, keys, dosdrives));
}

// A built program started in dir with DOSDRIVES set when one is given
// (mkdisks needs none) and keys as its standard input.
inline kt_test::ProcessResult run_in(const fs::path& dir, const std::string& program,
                                     const std::vector<std::string>& args, const std::string& dosdrives = "",
                                     const std::string& keys = "") {
    kt_test::ProcessRun run;
    run.program = program;
    run.args = args;
    if (!dosdrives.empty()) run.env["DOSDRIVES"] = dosdrives;
    run.working_dir = dir;
    run.input = keys;
    return kt_test::run_process(run);
}

// A scratch folder for a set's disks, images or folders, with an empty C
// beside them; every run starts there, outside every drive, so the
// installer is reported as A:\INSTALL and takes its files from drive A:.
class SetFolder {
  public:
    explicit SetFolder(const char* name) : root_(name) { fs::create_directories(c()); }

    fs::path path() const { return root_.path(); }
    fs::path c() const { return root_.path() / "C"; }

    kt_test::ProcessResult run(const std::string& program, const std::vector<std::string>& args,
                               const std::string& dosdrives, const std::string& keys = "") const {
        return run_in(path(), program, args, dosdrives, keys);
    }
    // An install from the disks a lists onto c_drive, with the game's
    // folder in C gone first: C:, Enter for \KORVAL, Enter at the disk-2
    // prompt.
    kt_test::ProcessResult install(const std::string& a, const std::string& c_drive = "C") const {
        fs::remove_all(c() / "KORVAL");
        return run(KT_INSTALL_PROGRAM, {}, "A=" + a + ";C=" + c_drive, "c\n\n");
    }

  private:
    kt_test::ScratchFolder root_;
};

}  // namespace kit_test
