// The checker on disk 1 carries disk 1's table, made by the checker's own
// build mode run at the root of the disk folder mapped as drive A:.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mkdisks {

inline constexpr const char* CHECKER_LABEL = "kordisk1";

// Runs disk_dir/checker_name build LABEL; throws Error unless it ends well
// and adds exactly expected_files records.
void build_checker_table(const std::filesystem::path& disk_dir, const std::string& checker_name,
                         std::size_t expected_files);

// The checker's length once its table lists the named files. A table
// record has a fixed size, so a trial build over one-byte files of the same
// names, in a scratch folder, gives the exact figure.
std::uint64_t checker_size_with_table(const std::filesystem::path& checker, const std::string& checker_name,
                                      const std::vector<std::string>& listed_names);

}  // namespace mkdisks
