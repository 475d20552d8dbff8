#include "dos/host/drives/folder_disk.h"

#include "dos/host/drives/dos_name.h"
#include "dos/host/drives/free_space.h"
#include "dos/host/files/folder_files.h"
#include "dos/host/platform/paths.h"

namespace dos::host {

namespace fs = std::filesystem;

namespace {

// The names of a folder, each looked at only when its turn comes, so that
// a file deleted during a search is not delivered.
class FolderListing final : public Listing {
  public:
    FolderListing(const HostTree& tree, fs::path dir, bool at_root) : tree_(tree), dir_(std::move(dir)) {
        if (!at_root) names_ = {".", ".."};
        for (std::string& name : platform::list_names(dir_)) names_.push_back(std::move(name));
    }

    std::optional<Listed> next() override {
        if (next_ >= names_.size()) return std::nullopt;
        const std::string& name = names_[next_++];
        std::optional<HostEntry> e;
        if (name == "." || name == "..") {
            // "." and ".." stand for the folder and its parent.
            const fs::path folder = name == "." ? dir_ : dir_.parent_path();
            if (const std::optional<platform::Status> st = platform::status(folder)) {
                e = HostEntry{folder, name, ATTR_DIRECTORY, 0, 0, 0};
                dos_date_time(st->modified, e->time, e->date);
            }
        } else {
            e = tree_.entry(dir_, name);
        }
        if (!e) return Listed{};
        return Listed{e->dos_name, e->attributes, e->time, e->date, e->size};
    }

  private:
    const HostTree& tree_;
    fs::path dir_;
    std::vector<std::string> names_;
    std::size_t next_ = 0;
};

}  // namespace

FolderDisk::FolderDisk(HostTree tree, bool write_protected, std::shared_ptr<OpenHostFiles> open_files)
    : tree_(std::move(tree)),
      write_protected_(write_protected || platform::on_read_only_volume(tree_.root())),
      open_files_(std::move(open_files)) {}

bool FolderDisk::protected_at(const fs::path& path) const {
    return write_protected_ || platform::on_read_only_volume(path);
}

FreeSpace FolderDisk::free_space() {
    return host_free_space(tree_.root()).value_or(FreeSpace{INVALID_DRIVE_MARK, 0, 0, 0});
}

bool FolderDisk::has_directory(const Dirs& dirs) { return tree_.directory(dirs).has_value(); }

Lookup FolderDisk::find(const DosPath& path) {
    const std::optional<fs::path> dir = tree_.directory(path.dirs);
    if (!dir) return {ERROR_PATH_NOT_FOUND};
    const std::optional<HostEntry> e = tree_.find(*dir, path.name);
    if (!e) return {};
    return {0, true, e->attributes};
}

std::uint16_t FolderDisk::make_dir(const DosPath& path) {
    const std::optional<fs::path> dir = tree_.directory(path.dirs);
    if (!dir) return ERROR_PATH_NOT_FOUND;
    if (tree_.find(*dir, path.name)) return ERROR_ACCESS_DENIED;
    if (protected_at(*dir)) return ERROR_FAIL_ON_INT24;
    const platform::Error e = platform::make_directory(*dir / host_name_of(path.name));
    if (e == platform::Error::NotFound) return ERROR_PATH_NOT_FOUND;
    return e == platform::Error::None ? std::uint16_t{0} : dos_error_of(e);
}

Opened FolderDisk::create(const DosPath& path, std::uint8_t attributes, bool exclusive) {
    const std::optional<fs::path> dir = tree_.directory(path.dirs);
    if (!dir) return {ERROR_PATH_NOT_FOUND, nullptr};
    const std::optional<HostEntry> e = tree_.find(*dir, path.name);
    if (e && exclusive) return {ERROR_FILE_EXISTS, nullptr};
    // DOS stores names in upper case; a hidden file is a dot file here.
    const fs::path target =
        e ? e->path : *dir / (((attributes & ATTR_HIDDEN) != 0 ? "." : "") + host_name_of(path.name));
    return create_host_file(target, e.has_value(), attributes, protected_at(e ? target : *dir), open_files_);
}

Opened FolderDisk::open(const DosPath& path, std::uint8_t access) {
    const std::optional<fs::path> dir = tree_.directory(path.dirs);
    if (!dir) return {ERROR_PATH_NOT_FOUND, nullptr};
    const std::optional<HostEntry> e = tree_.find(*dir, path.name);
    if (!e) return {ERROR_FILE_NOT_FOUND, nullptr};
    if ((e->attributes & ATTR_DIRECTORY) != 0) return {ERROR_ACCESS_DENIED, nullptr};
    return open_host_file(e->path, access, protected_at(e->path), open_files_);
}

std::uint16_t FolderDisk::remove(const DosPath& path) {
    const std::optional<fs::path> dir = tree_.directory(path.dirs);
    if (!dir) return ERROR_PATH_NOT_FOUND;
    const std::optional<HostEntry> e = tree_.find(*dir, path.name);
    if (!e) return ERROR_FILE_NOT_FOUND;
    if ((e->attributes & ATTR_DIRECTORY) != 0 || host_read_only(e->path)) return ERROR_ACCESS_DENIED;
    if (protected_at(e->path)) return ERROR_FAIL_ON_INT24;
    const platform::Error gone = platform::remove_file(e->path);
    return gone == platform::Error::None ? std::uint16_t{0} : dos_error_of(gone);
}

std::uint16_t FolderDisk::rename(const DosPath& from, const DosPath& to) {
    const std::optional<fs::path> from_dir = tree_.directory(from.dirs);
    if (!from_dir) return ERROR_PATH_NOT_FOUND;
    const std::optional<HostEntry> a = tree_.find(*from_dir, from.name);
    if (!a) return ERROR_FILE_NOT_FOUND;
    const std::optional<fs::path> to_dir = tree_.directory(to.dirs);
    if (!to_dir) return ERROR_PATH_NOT_FOUND;
    const std::optional<HostEntry> b = tree_.find(*to_dir, to.name);
    const bool hidden = (a->attributes & ATTR_HIDDEN) != 0;
    const fs::path target = b ? b->path : *to_dir / ((hidden ? "." : "") + host_name_of(to.name));
    return rename_host_file(a->path, target, protected_at(a->path));
}

ListingResult FolderDisk::list(const Dirs& dirs) {
    const std::optional<fs::path> dir = tree_.directory(dirs);
    if (!dir) return {ERROR_PATH_NOT_FOUND, nullptr};
    return {0, std::make_unique<FolderListing>(tree_, *dir, dirs.empty())};
}

}  // namespace dos::host
