// What one run of mkdisks puts in OUT: the disk folders, the images and
// (for the demo) the game files beside them. All are made in one hidden
// folder beside OUT and put in place by commit() in one step, which keeps
// whatever else OUT holds (see tools/output/output_folder.h): a run that
// fails or is stopped leaves OUT as it was, and one that ends leaves the
// whole new set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "tools/mkdisks/disk_set.h"
#include "tools/output/output_folder.h"

namespace mkdisks {

class SetOutputs {
  public:
    // Claims the names before any work. Throws Error when a disk folder
    // holds anything (the checker's table would list it, and a set never
    // replaces what is somebody's), when with images an image exists (it
    // may be somebody's disk), when OUT is no folder, or when it is the
    // working folder or holds it (a set replaces OUT, and the shell would
    // be left in the old one). Every file and folder of the set gets
    // file_time as its modification time.
    SetOutputs(const std::filesystem::path& out_dir, bool images, std::int64_t file_time);
    SetOutputs(const SetOutputs&) = delete;
    SetOutputs& operator=(const SetOutputs&) = delete;
    ~SetOutputs() = default;

    [[nodiscard]] std::filesystem::path disk1() const { return out_dir_ / "disk1"; }
    [[nodiscard]] std::filesystem::path disk2() const { return out_dir_ / "disk2"; }

    // Fills the disk folders.
    void write_disks(const DistributionSet& set);

    // Beside the disk folders. Images never replace anything; other files
    // replace what they find.
    void add_image(const std::string& name, std::span<const std::uint8_t> bytes);
    void add_file(const std::string& name, std::span<const std::uint8_t> bytes);

    // Puts the whole set in place. Throws Error naming what kept it out.
    void commit();

  private:
    void write(const std::filesystem::path& relative, std::span<const std::uint8_t> bytes);

    std::filesystem::path out_dir_;
    std::int64_t file_time_;
    kt_output::OutputFolder folder_;
};

}  // namespace mkdisks
