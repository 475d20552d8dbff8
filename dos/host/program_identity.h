// The running program as DOS names it: the path at the end of the
// environment block, and the command tail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/host/drives/drive_table.h"

namespace dos::host {

class ProgramIdentity {
  public:
    // exe: the executable's host path. Inside a drive, under DOS names, the
    // program is known by its DOS path; otherwise as if typed at the prompt:
    // the current drive and directory and its host file name in upper case.
    ProgramIdentity(const std::filesystem::path& exe, const DriveTable& drives);

    [[nodiscard]] const std::string& dos_path() const { return dos_path_; }
    [[nodiscard]] const std::filesystem::path& host_path() const { return host_path_; }
    [[nodiscard]] bool in_drive() const { return in_drive_; }

  private:
    std::filesystem::path host_path_;
    bool in_drive_ = false;
    std::string dos_path_;
};

// argv[1..] joined by single blanks, an argument holding a blank or a tab
// in double quotes; at most 126 bytes, as the program segment prefix holds.
std::string command_tail_of(const std::vector<std::string>& arguments);

}  // namespace dos::host
