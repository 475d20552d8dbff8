// `mkdisks verify`: every disk given is checked, whatever the ones before
// it gave, then the disks as a set in the set's order, and against a DAT
// when one is named; the result goes out as the checker's own lines with
// mkdisks' words beside them, or as one JSON document (verify_report.h).
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

namespace mkdisks {

struct VerifyOptions {
    bool json = false;
    bool hashes = false;          // text: a line of size and hashes per file, image and volume
    std::filesystem::path dat;    // empty: none
};

// 0 when every file a table lists is OK, every disk and file could be
// read, the set would install and (with a DAT) the disks match it; else 1.
// Throws Error with status 2 for a DAT that cannot be read, before any disk
// is checked.
int verify_disks(const std::vector<std::filesystem::path>& disks, const VerifyOptions& options,
                 std::ostream& out);

}  // namespace mkdisks
