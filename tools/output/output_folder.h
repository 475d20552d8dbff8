// A folder filled under a temporary name beside its own and renamed into
// place only by commit(), where nothing or an empty folder has the name: a
// run that fails before leaves no half-filled folder. A temporary that was
// not committed is removed, with all in it, when the object goes, or by a
// signal that stops the process (see stop_cleanup.h).
//
// Failures are errno values, for the caller to word with the real name.
#pragma once

#include <filesystem>

namespace kt_output {

class OutputFolder {
  public:
    explicit OutputFolder(const std::filesystem::path& path) : path_(path) {}
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder();

    // Makes the empty temporary folder: 0, or why not.
    int create();
    // Where the files go until commit().
    [[nodiscard]] const std::filesystem::path& temporary() const { return temporary_; }
    // 0, or why not (ENOTEMPTY: the name is a folder holding files), and
    // then the name holds what it held.
    int commit();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    void discard();

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    int cleanup_slot_ = -1;
};

}  // namespace kt_output
