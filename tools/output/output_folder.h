// A folder filled under a temporary name beside its own and put in its
// place by commit() in one step: a run that fails or is stopped before
// leaves the folder as it was, and one that commits leaves the whole new
// one. Where the folder exists, every entry the new one lacks is carried
// over into it, so that only the names the new folder holds change; a name
// it holds replaces a file or an empty folder, never a folder that holds
// anything, nor a name the caller protects. The swap is one
// renameat2(RENAME_EXCHANGE) where the file system has it, else two renames
// with the stopping signals held across them (a crash between them leaves
// both folders under their temporary names, nothing lost).
//
// A temporary that was not committed is removed, with all in it, when the
// object goes, or by a signal that stops the process (see stop_cleanup.h).
// Failures are errno values, for the caller to word with the real name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>

namespace kt_output {

class OutputFolder {
  public:
    explicit OutputFolder(const std::filesystem::path& path) : path_(path) {}
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder();

    // Makes the empty temporary folder, with the permissions of the folder
    // it replaces: 0, or why not.
    int create();
    // Where the outputs go until commit().
    [[nodiscard]] const std::filesystem::path& temporary() const { return temporary_; }

    // Names of the folder that the new one may not replace at all: commit()
    // refuses with EEXIST while the folder holds one.
    void protect(const std::string& name) { protected_.insert(name); }

    // Syncs the temporary's folders and puts it in place: 0, or why not
    // (ENOTEMPTY or EEXIST, conflict() naming the entry in the way; ENOTDIR
    // where a file has the name), and then the name holds what it held.
    // It is the run's result: a stop from then on ends the process with
    // status 0 (see stop_cleanup.h).
    int commit();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // The entry of the folder that kept the last commit() from replacing it.
    [[nodiscard]] const std::string& conflict() const { return conflict_; }

  private:
    void discard();
    // The temporary is the folder now: nothing for a stop to remove, and
    // the run's result is in place.
    void put_in_place();

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    std::set<std::string> protected_;
    std::string conflict_;
    int cleanup_slot_ = -1;
};

// A file made whole at a name that nothing holds: written, given its
// modification time, synced and closed; 0, or why not (and then it is
// gone). For the files inside an OutputFolder's temporary, which is put in
// place as one.
int write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::int64_t time);

}  // namespace kt_output
