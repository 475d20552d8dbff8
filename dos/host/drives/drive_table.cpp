#include "dos/host/drives/drive_table.h"

#include <algorithm>
#include <string_view>

#include "dos/host/drives/dos_name.h"
#include "dos/host/drives/dos_path.h"
#include "dos/host/drives/folder_disk.h"
#include "dos/host/drives/image_disk.h"
#include "dos/host/platform/paths.h"
#include "dos/host/platform/utf8_path.h"
#include "dos/path_limits.h"

namespace dos::host {

namespace fs = std::filesystem;

namespace {

std::size_t depth(const fs::path& p) {
    std::size_t n = 0;
    for (const fs::path& part : p) n += part.empty() ? 0 : 1;
    return n;
}

// The host file an image path names, whatever name leads to it.
std::optional<platform::FileId> file_of(const fs::path& p) {
    const std::optional<platform::Status> st = platform::status(p);
    if (!st) return std::nullopt;
    return st->id;
}

bool is_folder(const fs::path& p) {
    const std::optional<platform::Status> st = platform::status(p);
    return st && st->kind == platform::Kind::Directory;
}

}  // namespace

DriveTable::DriveTable(const DriveMap& map, const fs::path& working_dir, Notice tell)
    : tell_(std::move(tell)) {
    // One volume per image file: two of them would each keep a FAT in
    // memory and spoil the image. It is opened for writing unless every
    // drive naming it has its tab set.
    const auto image_for = [&](const fs::path& p) -> std::shared_ptr<ImageVolume> {
        const auto file = file_of(p);
        if (!file) return nullptr;
        for (const SharedImage& s : images_) {
            if (s.file == *file) return s.image;
        }
        bool read_only = true;
        for (const MappedDrive& m : map) {
            for (const fs::path& q : m.disks)
                read_only = read_only && (m.write_protected || file_of(q) != file);
        }
        ImageVolume::Opening opened = ImageVolume::open(p, read_only);
        if (!opened.image) return nullptr;
        images_.push_back({*file, opened.image});
        return opened.image;
    };
    for (const MappedDrive& m : map) {
        Drive d;
        const int index = m.letter - 'A';
        for (const fs::path& p : m.disks) {
            if (is_folder(p)) {
                const HostTree tree(p);
                d.disks.push_back({std::make_unique<FolderDisk>(tree, m.write_protected, open_files_), tree});
            } else if (std::shared_ptr<ImageVolume> image = image_for(p)) {
                std::function<void()> written_elsewhere;
                if (tell_) {
                    const std::string name = platform::utf8_of(p.filename());
                    const std::string letter(1, m.letter);
                    written_elsewhere = [tell = tell_, name, letter] {
                        tell(letter + ": " + name + " (write-protected: another program writes it)",
                             "Drive " + letter + ": " + name +
                                 " is write-protected: another program writes it");
                    };
                }
                d.disks.push_back(
                    {std::make_unique<ImageDisk>(p, std::move(image), m.write_protected, written_elsewhere),
                     {}});
            }
        }
        if (!d.disks.empty()) drives_[index] = std::move(d);
    }
    current_ = map.empty() ? 2 : map.front().letter - 'A';

    const std::optional<fs::path> canonical_cwd = platform::canonical(working_dir);
    if (!canonical_cwd) return;
    const fs::path& cwd = *canonical_cwd;
    if (const std::optional<DosLocation> here = locate(cwd)) {
        current_ = here->drive;
        const std::string dir = join_components(here->components);
        if (dir.size() <= LONGEST_CURRENT_DIR) drives_[here->drive]->current_dir = dir;
    } else {
        // Inside a drive under a folder DOS cannot name: that drive's root.
        std::size_t best = 0;
        for (std::size_t i = 0; i < drives_.size(); ++i) {
            const HostTree* f = drives_[i] ? drives_[i]->folder() : nullptr;
            if (f != nullptr && f->holds(cwd) && depth(f->root()) > best) {
                best = depth(f->root());
                current_ = static_cast<int>(i);
            }
        }
    }
}

Drive* DriveTable::drive(int index) {
    return const_cast<Drive*>(static_cast<const DriveTable*>(this)->drive(index));
}

const Drive* DriveTable::drive(int index) const {
    if (index < 0 || index >= static_cast<int>(drives_.size()) || !drives_[index]) return nullptr;
    return &*drives_[index];
}

int DriveTable::last_drive() const {
    int last = 5;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        if (drives_[i]) last = std::max(last, static_cast<int>(i) + 1);
    }
    return last;
}

std::optional<DosLocation> DriveTable::locate(const fs::path& canonical) const {
    int best = -1;
    std::size_t best_depth = 0;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        const HostTree* f = drives_[i] ? drives_[i]->folder() : nullptr;
        if (f == nullptr || !f->holds(canonical)) continue;
        const std::size_t d = depth(f->root());
        if (best < 0 || d > best_depth) {
            best = static_cast<int>(i);
            best_depth = d;
        }
    }
    if (best < 0) return std::nullopt;

    DosLocation out{best, {}};
    std::size_t skipped = 0;
    for (const fs::path& part : canonical) {
        if (part.empty()) continue;
        if (skipped++ < best_depth) continue;
        const std::optional<HostNameView> view = view_host_name(platform::utf8_of(part));
        if (!view) return std::nullopt;
        out.components.push_back(view->dos_name);
    }
    return out;
}

bool DriveTable::change_disk_for(int drive, const std::function<bool(Disk&)>& holds) {
    const Drive* d = this->drive(drive);
    if (d == nullptr || d->disks.size() < 2) return false;
    for (std::size_t step = 1; step < d->disks.size(); ++step) {
        const std::size_t i = (d->in + step) % d->disks.size();
        if (holds(*d->disks[i].disk)) {
            put_in(drive, i);
            return true;
        }
    }
    return false;
}

void DriveTable::change_disks_by_hand() {
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        const Drive* d = drive(static_cast<int>(i));
        if (d != nullptr && d->disks.size() > 1) put_in(static_cast<int>(i), (d->in + 1) % d->disks.size());
    }
}

void DriveTable::waited_for_key() {
    for (const SharedImage& s : images_) s.image->volume->expect_outside_changes();
}

void DriveTable::lay_over(int drive, const Overlay& over) {
    Drive* d = this->drive(drive);
    if (d == nullptr) return;
    for (DriveDisk& disk : d->disks) {
        disk.disk = over(std::move(disk.disk), disk.folder ? &*disk.folder : nullptr);
    }
}

void DriveTable::put_in(int drive, std::size_t disk) {
    Drive& d = *drives_[drive];
    d.in = disk;
    // DOS keeps the current directory's text; a disk without it is at its root.
    if (!d.disk().has_directory(d.current_dirs())) d.current_dir.clear();
    if (!tell_) return;
    const std::string name = platform::utf8_of(d.disk().host_path().filename());
    const std::string letter(1, static_cast<char>('A' + drive));
    tell_(letter + ": " + name, "Drive " + letter + ": now holds " + name);
}

}  // namespace dos::host
