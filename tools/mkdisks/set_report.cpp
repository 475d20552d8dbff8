#include "tools/mkdisks/set_report.h"

#include <cstdio>

#include "dos/host/platform/utf8_path.h"
#include "tools/mkdisks/number_text.h"

namespace mkdisks {

namespace {

std::string describe_disk(const char* title, const std::filesystem::path& dir,
                          const std::vector<DiskFile>& files, const Floppy& floppy) {
    std::string text = std::string(title) + " " + dos::host::platform::utf8_of(dir) + ": " +
                       with_commas(clusters_for_files(floppy, files)) + " of " +
                       with_commas(floppy.data_clusters) + " clusters used\n";
    for (const DiskFile& file : files) {
        char line[80];
        std::snprintf(line, sizeof line, "  %-12s %13s %s\n", file.name.c_str(), with_commas(file.size).c_str(),
                      file.size == 1 ? "byte" : "bytes");
        text += line;
    }
    return text;
}

}  // namespace

std::string describe_set(const DistributionSet& set, const std::filesystem::path& disk1,
                         const std::filesystem::path& disk2, const Floppy& floppy) {
    return describe_disk("disk 1", disk1, sizes_of(set.disk1_files), floppy) +
           describe_disk("disk 2", disk2, sizes_of(set.disk2_files), floppy);
}

}  // namespace mkdisks
