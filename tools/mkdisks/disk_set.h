// A complete distribution set: OUT/disk1 with the installer, README.TXT,
// KORVAL.0, KORVAL.1 and the checker carrying disk 1's table, and
// OUT/disk2 with KORVAL.2. The installer and the checker are the DOS
// programs (INSTALL.EXE and DISKCHEK.EXE of the DOS build).
#pragma once

#include <cstdint>
#include <filesystem>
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

struct DistributionSet {
    std::filesystem::path disk1;
    std::filesystem::path disk2;
    DiskPlan plan;
    std::vector<DiskFile> disk1_files;  // in the order a fresh disk receives them
    std::vector<DiskFile> disk2_files;
};

// Throws Error, before writing anything, when the disk folders hold files
// already or the set does not fit the floppy.
DistributionSet write_distribution_set(const SetInputs& inputs, const std::filesystem::path& out_dir,
                                       const Floppy& floppy);

}  // namespace mkdisks
