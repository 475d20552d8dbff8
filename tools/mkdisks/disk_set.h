// A complete distribution set: disk 1 with the installer, README.TXT,
// KORVAL.0, KORVAL.1 and the checker carrying disk 1's table, and disk 2
// with KORVAL.2. The installer and the checker are the DOS programs
// (INSTALL.EXE and DISKCHEK.EXE of the DOS build).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/mkdisks/disk_plan.h"
#include "tools/mkdisks/floppy.h"

namespace mkdisks {

inline constexpr const char* INSTALL_NAME = "INSTALL.EXE";
inline constexpr const char* CHECKER_NAME = "DISKCHEK.EXE";

struct SetInputs {
    std::vector<std::uint8_t> game_executable;
    std::vector<std::uint8_t> readme;
    std::vector<std::uint8_t> korval_dat;
    std::filesystem::path install_program;
    std::filesystem::path checker_program;
};

struct SetFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

struct DistributionSet {
    DiskPlan plan;
    std::vector<SetFile> disk1_files;  // in the order a fresh disk receives them
    std::vector<SetFile> disk2_files;
};

// The set's files, made in memory. Throws Error when a program cannot be
// read or the set does not fit the floppy.
DistributionSet make_distribution_set(const SetInputs& inputs, const Floppy& floppy);

// Names and sizes, as the plan and the report count them.
std::vector<DiskFile> sizes_of(const std::vector<SetFile>& files);

}  // namespace mkdisks
