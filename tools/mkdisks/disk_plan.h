// How KORVAL.DAT is cut in two: KORVAL.1 takes every whole cluster that the
// other files of disk 1 leave free, KORVAL.2 the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdisks/floppy.h"

namespace mkdisks {

struct DiskFile {
    std::string name;
    std::uint64_t size;
};

struct DiskPlan {
    std::uint64_t korval1_size;
    std::uint64_t korval2_size;
    std::uint64_t disk1_clusters;
    std::uint64_t disk2_clusters;
};

std::uint64_t clusters_for_files(const Floppy& floppy, const std::vector<DiskFile>& files);

// disk1_files are the files of disk 1 besides KORVAL.1, at their final
// sizes. Throws Error when they alone overflow the disk, or when what is
// left of KORVAL.DAT does not fit on disk 2.
DiskPlan plan_disks(const Floppy& floppy, const std::vector<DiskFile>& disk1_files, std::uint64_t dat_size);

}  // namespace mkdisks
