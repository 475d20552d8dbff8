#include "dos/host/drive_table.h"

#include <algorithm>

#include "dos/host/dos_name.h"
#include "dos/host/dos_path.h"
#include "dos/host/image_disk.h"

namespace dos::host {

namespace fs = std::filesystem;

namespace {

// DOS keeps a current directory of at most 63 characters.
constexpr std::size_t LONGEST_DIRECTORY = 63;

std::size_t depth(const fs::path& p) {
    std::size_t n = 0;
    for (const fs::path& part : p) n += part.empty() ? 0 : 1;
    return n;
}

}  // namespace

const FolderDisk* Drive::folder() const { return dynamic_cast<const FolderDisk*>(&disk()); }

DriveTable::DriveTable(const DriveMap& map, const fs::path& working_dir) {
    for (const MappedDrive& m : map) {
        Drive d;
        for (const fs::path& p : m.disks) {
            std::error_code ec;
            if (fs::is_directory(p, ec)) {
                d.disks.push_back(std::make_unique<FolderDisk>(p, m.write_protected));
            } else if (ImageDisk::Opening image = ImageDisk::open_image(p, m.write_protected); image.disk) {
                d.disks.push_back(std::move(image.disk));
            }
        }
        if (!d.disks.empty()) drives_[m.letter - 'A'] = std::move(d);
    }
    current_ = map.empty() ? 2 : map.front().letter - 'A';

    std::error_code ec;
    const fs::path cwd = fs::canonical(working_dir, ec);
    if (ec) return;
    if (const std::optional<DosLocation> here = locate(cwd)) {
        current_ = here->drive;
        const std::string dir = join_components(here->components);
        if (dir.size() <= LONGEST_DIRECTORY) drives_[here->drive]->current_dir = dir;
    } else {
        // Inside a drive under a folder DOS cannot name: that drive's root.
        std::size_t best = 0;
        for (std::size_t i = 0; i < drives_.size(); ++i) {
            const FolderDisk* f = drives_[i] ? drives_[i]->folder() : nullptr;
            if (f != nullptr && f->tree().holds(cwd) && depth(f->tree().root()) > best) {
                best = depth(f->tree().root());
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
        const FolderDisk* f = drives_[i] ? drives_[i]->folder() : nullptr;
        if (f == nullptr || !f->tree().holds(canonical)) continue;
        const std::size_t d = depth(f->tree().root());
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
        const std::optional<HostNameView> view = view_host_name(part.string());
        if (!view) return std::nullopt;
        out.components.push_back(view->dos_name);
    }
    return out;
}

}  // namespace dos::host
