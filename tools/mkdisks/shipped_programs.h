// Where mkdisks finds the installer and the checker that a set ships when
// none is named: an installed mkdisks finds them in the kit's data folder,
// a fixed way from its own executable (../share/korval-kit/floppy from
// bin/); in the build tree it takes the ones built with it.
#pragma once

#include <filesystem>

namespace mkdisks {

struct ShippedPrograms {
    std::filesystem::path install;
    std::filesystem::path checker;
};

// The installed pair when installed_dir, taken from the folder of
// own_executable, holds both INSTALL.EXE and DISKCHEK.EXE; else `built`.
// A pair is never mixed from the two places.
ShippedPrograms find_shipped_programs(const std::filesystem::path& own_executable,
                                      const std::filesystem::path& installed_dir,
                                      const ShippedPrograms& built);

// The running program's own file, links resolved; empty when the system
// does not say.
std::filesystem::path running_executable();

}  // namespace mkdisks
