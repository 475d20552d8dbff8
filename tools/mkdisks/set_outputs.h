// What one run of mkdisks puts in OUT: the disk folders, the images and
// (for the demo) the game files beside them. Each is made under a
// temporary name beside its own and all are put in place by commit() once
// everything is made, so a run that fails leaves OUT as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tools/mkdisks/disk_set.h"
#include "tools/output/output_file.h"
#include "tools/output/output_folder.h"

namespace mkdisks {

class SetOutputs {
  public:
    // Claims the names before any work. Throws Error when a disk folder
    // holds anything (the checker's table would list it) or, with images,
    // when an image exists (it may be somebody's disk). Every file and disk
    // folder gets file_time as its modification time.
    SetOutputs(const std::filesystem::path& out_dir, bool images, std::int64_t file_time);
    SetOutputs(const SetOutputs&) = delete;
    SetOutputs& operator=(const SetOutputs&) = delete;
    ~SetOutputs() = default;

    [[nodiscard]] const std::filesystem::path& disk1() const { return disk1_.path(); }
    [[nodiscard]] const std::filesystem::path& disk2() const { return disk2_.path(); }

    // Fills the disk folders (their temporaries until commit()).
    void write_disks(const DistributionSet& set);

    // Written at once; put in place by commit(). Images refuse to replace
    // anything; other files replace what they find.
    void add_image(const std::string& name, std::span<const std::uint8_t> bytes);
    void add_file(const std::string& name, std::span<const std::uint8_t> bytes);

    // Puts everything in place. Throws Error naming the output that could
    // not be.
    void commit();

  private:
    void add(const std::string& name, std::span<const std::uint8_t> bytes, bool image);

    struct Pending {
        std::unique_ptr<kt_output::OutputFile> file;
        bool image;
    };
    // OUT when the run made it: removed again if it is left empty, after
    // the temporaries in it (members go in the reverse order).
    struct MadeFolder {
        std::filesystem::path path;
        bool made = false;
        ~MadeFolder();
    };

    MadeFolder out_dir_;
    std::int64_t file_time_;
    kt_output::OutputFolder disk1_;
    kt_output::OutputFolder disk2_;
    std::vector<Pending> files_;
};

}  // namespace mkdisks
