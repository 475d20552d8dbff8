#include "dos/host/drives/host_tree.h"

#include "dos/host/drives/dos_name.h"
#include "dos/host/platform/paths.h"
#include "dos/host/platform/process.h"
#include "dos/host/platform/utf8_path.h"
#include "dos/machine.h"

namespace dos::host {

namespace fs = std::filesystem;

void dos_date_time(std::int64_t seconds_since_epoch, std::uint16_t& time, std::uint16_t& date) {
    const std::optional<platform::LocalTime> local = platform::local_time(seconds_since_epoch);
    if (!local || local->year < 1980) {
        time = 0;
        date = (1 << 5) | 1;  // 1980-01-01, the earliest date DOS can hold
        return;
    }
    if (local->year > 2107) {
        time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
        date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
        return;
    }
    time = static_cast<std::uint16_t>((local->hour << 11) | (local->minute << 5) | (local->second / 2));
    date = static_cast<std::uint16_t>(((local->year - 1980) << 9) | (local->month << 5) | local->day);
}

HostTree::HostTree(fs::path canonical_root) : root_(std::move(canonical_root)) {}

bool HostTree::holds(const fs::path& canonical) const {
    auto p = canonical.begin();
    for (auto r = root_.begin(); r != root_.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator of the root
        if (p == canonical.end() || *p != *r) return false;
    }
    return true;
}

std::optional<HostEntry> HostTree::entry(const fs::path& dir, std::string_view host_name) const {
    std::optional<HostNameView> view = view_host_name(host_name);
    if (!view) return std::nullopt;
    fs::path path = dir / platform::path_from_utf8(host_name);

    std::optional<platform::Status> st = platform::status(path, platform::Links::Own);
    if (!st) return std::nullopt;
    if (st->kind == platform::Kind::Link) {
        const std::optional<fs::path> target = platform::canonical(path);
        if (!target || !holds(*target)) return std::nullopt;
        st = platform::status(path);
        if (!st) return std::nullopt;
    }
    const bool is_dir = st->kind == platform::Kind::Directory;
    if (st->kind != platform::Kind::File && !is_dir) return std::nullopt;

    HostEntry out{std::move(path), std::move(view->dos_name), 0, 0, 0, 0};
    if (is_dir) out.attributes |= ATTR_DIRECTORY;
    if (st->read_only) out.attributes |= ATTR_READ_ONLY;
    if (view->hidden) out.attributes |= ATTR_HIDDEN;
    if (!is_dir) out.size = st->size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st->size);
    dos_date_time(st->modified, out.time, out.date);
    return out;
}

std::optional<HostEntry> HostTree::find(const fs::path& dir, std::string_view dos_name) const {
    // Most names on a disk made for DOS are stored as DOS names them.
    if (std::optional<HostEntry> exact = entry(dir, host_name_of(dos_name));
        exact && exact->dos_name == dos_name) {
        return exact;
    }
    for (const std::string& name : platform::list_names(dir)) {
        // The name alone first: only a match is worth a look at the entry.
        const std::optional<HostNameView> view = view_host_name(name);
        if (!view || view->dos_name != dos_name) continue;
        if (std::optional<HostEntry> candidate = entry(dir, name)) return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> HostTree::directory(const std::vector<std::string>& dirs) const {
    fs::path dir = root_;
    for (const std::string& name : dirs) {
        std::optional<HostEntry> next = find(dir, name);
        if (!next || (next->attributes & ATTR_DIRECTORY) == 0) return std::nullopt;
        dir = next->path;
    }
    return dir;
}

std::optional<fs::path> HostTree::host_path_of(const std::vector<std::string>& dirs,
                                               std::string_view dos_name) const {
    const std::optional<fs::path> dir = directory(dirs);
    if (!dir) return std::nullopt;
    const std::optional<HostEntry> e = find(*dir, dos_name);
    return e ? e->path : *dir / host_name_of(dos_name);
}

}  // namespace dos::host
