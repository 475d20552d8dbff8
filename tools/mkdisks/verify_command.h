// `mkdisks verify`: every disk given is checked, in order, whatever the
// ones before it gave, then the disks as a set; the result goes out as the
// checker's own lines with mkdisks' words beside them, or as one JSON
// document.
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

namespace mkdisks {

struct VerifyOptions {
    bool json = false;
    bool hashes = false;  // text: a line of size and hashes per file and image
};

// 0 when every file a table lists is OK, every disk and file could be
// read and the set would install; else 1.
int verify_disks(const std::vector<std::filesystem::path>& disks, const VerifyOptions& options,
                 std::ostream& out);

}  // namespace mkdisks
