#include "tools/mkdisks/disk_plan.h"

#include <algorithm>

#include "tools/mkdisks/error.h"
#include "tools/mkdisks/number_text.h"

namespace mkdisks {

namespace {

std::string name_list(const std::vector<DiskFile>& files) {
    std::string text;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0) text += i + 1 == files.size() ? " and " : ", ";
        text += files[i].name + " (" + counted(files[i].size, "byte") + ")";
    }
    return text;
}

std::string capacity_text(const Floppy& floppy) {
    return "a " + std::string(floppy.name) + " holds " + with_commas(floppy.data_clusters) + " clusters of " +
           with_commas(floppy.cluster_bytes()) + " bytes (" + with_commas(floppy.capacity()) + " bytes)";
}

}  // namespace

std::uint64_t clusters_for_files(const Floppy& floppy, const std::vector<DiskFile>& files) {
    std::uint64_t clusters = 0;
    for (const DiskFile& file : files) clusters += floppy.clusters_for(file.size);
    return clusters;
}

DiskPlan plan_disks(const Floppy& floppy, const std::vector<DiskFile>& disk1_files, std::uint64_t dat_size) {
    const std::uint64_t fixed = clusters_for_files(floppy, disk1_files);
    if (fixed > floppy.data_clusters) {
        throw Error("disk 1 overflows: " + name_list(disk1_files) + " take " + counted(fixed, "cluster") +
                    ", but " + capacity_text(floppy) + ".");
    }
    DiskPlan plan{};
    plan.korval1_size = std::min(dat_size, (floppy.data_clusters - fixed) * floppy.cluster_bytes());
    plan.korval2_size = dat_size - plan.korval1_size;
    plan.disk1_clusters = fixed + floppy.clusters_for(plan.korval1_size);
    plan.disk2_clusters = floppy.clusters_for(plan.korval2_size);
    if (plan.disk2_clusters > floppy.data_clusters) {
        throw Error("disk 2 overflows: KORVAL.DAT is " + counted(dat_size, "byte") + ", disk 1 takes " +
                    with_commas(plan.korval1_size) + " of them, so KORVAL.2 would be " +
                    counted(plan.korval2_size, "byte") + " in " + counted(plan.disk2_clusters, "cluster") +
                    ", but " + capacity_text(floppy) + ".");
    }
    return plan;
}

}  // namespace mkdisks
