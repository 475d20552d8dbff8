// The summary mkdisks prints: each disk's files and how full it is.
#pragma once

#include <string>

#include "tools/mkdisks/disk_set.h"

namespace mkdisks {

std::string describe_set(const DistributionSet& set, const Floppy& floppy);

}  // namespace mkdisks
