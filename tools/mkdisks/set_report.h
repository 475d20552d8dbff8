// The summary mkdisks prints: each disk's files and how full it is.
#pragma once

#include <filesystem>
#include <string>

#include "tools/mkdisks/disk_set.h"

namespace mkdisks {

// The disks as the folders disk1 and disk2 hold them.
std::string describe_set(const DistributionSet& set, const std::filesystem::path& disk1,
                         const std::filesystem::path& disk2, const Floppy& floppy);

}  // namespace mkdisks
