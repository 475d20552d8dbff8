// A host check of a disk set without a PC: each disk (a folder or a FAT
// image) checked against the table its DISKCHEK.EXE carries, with the
// checker's own sum and verdicts, and the files the table does not hold.
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

namespace mkdisks {

// Prints the checker's own output for each disk, then a line for every
// file on it that its table does not list; with json, one record per file
// instead. 0 when every listed file of every disk is OK, else 1.
int verify_disks(const std::vector<std::filesystem::path>& disks, bool json, std::ostream& out);

}  // namespace mkdisks
