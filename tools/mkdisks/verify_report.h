// What mkdisks verify prints: the checker's own lines with mkdisks' words
// beside them, or one JSON document. The disks come in the set's order
// (disk 1, disk 2, then the others as given).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/mkdisks/dat_check.h"
#include "tools/mkdisks/set_check.h"
#include "tools/mkdisks/verify_disk.h"

namespace mkdisks {

struct VerifyReport {
    std::vector<DiskCheck> disks;   // as given
    std::vector<std::size_t> order;  // the places in the report's order
    SetCheck set;
    std::optional<DatCheck> dat;
};

void write_text(const VerifyReport& report, bool hashes, std::ostream& out);
void write_json(const VerifyReport& report, std::ostream& out);

// The document a run that could not check anything prints: the same keys,
// empty, and why.
void write_json_error(const std::string& error, std::ostream& out);

}  // namespace mkdisks
