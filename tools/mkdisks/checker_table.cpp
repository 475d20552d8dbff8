#include "tools/mkdisks/checker_table.h"

#include <unistd.h>

#include <fstream>

#include "tools/mkdisks/error.h"
#include "tools/mkdisks/file_io.h"
#include "tools/mkdisks/run_program.h"

namespace mkdisks {

namespace fs = std::filesystem;

namespace {

std::size_t count_added(const std::string& output) {
    std::size_t count = 0;
    for (std::size_t at = output.find("OK ($"); at != std::string::npos; at = output.find("OK ($", at + 1))
        ++count;
    return count;
}

// Removes the scratch folder however the trial ends.
class ScratchDir {
  public:
    ScratchDir() {
        path_ = fs::temp_directory_path() / ("mkdisks-trial-" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

}  // namespace

void build_checker_table(const fs::path& disk_dir, const std::string& checker_name,
                         std::size_t expected_files) {
    const fs::path root = fs::canonical(disk_dir);
    const ProgramRun run = run_program(root / checker_name, {"build", CHECKER_LABEL}, root,
                                       {{"DOSDRIVES", "A=" + root.string()}});
    if (run.status != 0 || count_added(run.output) != expected_files) {
        throw Error("the checker's build mode in " + root.string() + " did not add the " +
                    std::to_string(expected_files) + " files of the disk (status " +
                    std::to_string(run.status) + "); it said:\n" + run.output);
    }
}

std::uint64_t checker_size_with_table(const fs::path& checker, const std::string& checker_name,
                                      const std::vector<std::string>& listed_names) {
    const ScratchDir scratch;
    copy_program(checker, scratch.path() / checker_name);
    for (const std::string& name : listed_names)
        std::ofstream(scratch.path() / name, std::ios::binary) << 'x';
    build_checker_table(scratch.path(), checker_name, listed_names.size());
    return fs::file_size(scratch.path() / checker_name);
}

}  // namespace mkdisks
