#include "dos/host/fat/volume.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "dos/ascii_case.h"
#include "dos/host/platform/process.h"
#include "dos/machine.h"

namespace dos::fat {
namespace {

// Deeper than any DOS path can reach (64 characters); a directory loop in a
// damaged image stops here.
constexpr int DEEPEST_DIRECTORY = 40;

bool same_name(const RawName& a, const RawName& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    }
    return true;
}

bool is_dot_entry(const DirEntry& e) { return e.raw[0] == '.'; }

}  // namespace

// Brackets one change: checked before, and the image's stamp after it
// taken as what this volume left.
class Volume::Change {
  public:
    explicit Change(Volume& v) : v_(v), error_(v.begin_change()) {}
    ~Change() {
        if (error_ == 0) v_.stamp_ = v_.device_->stamp();
    }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
    [[nodiscard]] std::uint16_t error() const { return error_; }

  private:
    Volume& v_;
    std::uint16_t error_;
};

Volume::Mounted Volume::mount(std::unique_ptr<BlockDevice> device) {
    // Taken before anything is read: a change made while mounting shows.
    const std::optional<FileStamp> stamp = device->stamp();
    GeometryResult found = read_geometry(*device);
    if (!found.geometry) return {nullptr, found.error};
    const Geometry& g = *found.geometry;
    auto window =
        std::make_unique<VolumeWindow>(std::move(device), g.volume_offset,
                                       g.volume_offset + std::uint64_t{g.total_sectors} * g.bytes_per_sector);
    std::optional<FatTable> fat = FatTable::load(*window, g);
    if (!fat) return {nullptr, "the FAT cannot be read"};
    std::unique_ptr<Volume> v(new Volume(std::move(window), g, std::move(*fat)));
    v->claim_tree(Dir{}, 0);
    v->stamp_ = stamp;
    return {std::move(v), {}};
}

std::uint16_t Volume::begin_change() {
    if (!device_->writable() || !device_->prepare_write()) return ERROR_WRITE_PROTECT;
    const std::optional<FileStamp> now = device_->stamp();
    if (!reshaped_ && !check_due_ && now == stamp_) return 0;
    check_due_ = false;
    reshaped_ = reshaped_ || (now && stamp_ && now->size != stamp_->size);
    if (reshaped_) return ERROR_WRITE_FAULT;
    return catch_up();
}

std::uint16_t Volume::catch_up() {
    std::optional<FatTable> on_disk = FatTable::load(*device_, g_);
    if (!on_disk) return ERROR_READ_FAULT;
    // An open file is still ours when its slot holds its name, its first
    // cluster and its size.
    const auto entry_at = [&](const File& f) -> std::optional<DirEntry> {
        std::array<std::uint8_t, ENTRY_BYTES> bytes{};
        if (!device_->read(f.slot, bytes)) return std::nullopt;
        return DirEntry::decode(bytes);
    };
    const auto still_ours = [](const File& f, const std::optional<DirEntry>& e) {
        return e && e->raw == f.name && e->size == f.size &&
               e->first_cluster == (f.clusters.empty() ? 0 : f.clusters.front());
    };
    bool unchanged = on_disk->same_entries(fat_);
    for (const auto& [slot, held] : open_files_) {
        const std::shared_ptr<File> f = held.lock();
        if (f && !f->broken && !still_ours(*f, entry_at(*f))) unchanged = false;
    }
    if (unchanged) return 0;

    // Read afresh, as DOS reads a changed disk: another program's files
    // are kept, and an open file it changed cannot be trusted any more.
    fat_ = std::move(*on_disk);
    std::fill(claims_.begin(), claims_.end(), 0);
    claim_tree(Dir{}, 0);
    for (const auto& [slot, held] : open_files_) {
        const std::shared_ptr<File> f = held.lock();
        if (!f || f->broken) continue;
        const std::optional<std::vector<std::uint32_t>> chain =
            f->clusters.empty() ? std::vector<std::uint32_t>{} : fat_.chain(f->clusters.front());
        f->broken = !still_ours(*f, entry_at(*f)) || !chain || *chain != f->clusters || !sound(*chain);
    }
    return 0;
}

Volume::Volume(std::unique_ptr<BlockDevice> device, const Geometry& g, FatTable fat)
    : device_(std::move(device)), g_(g), fat_(std::move(fat)), claims_(g.cluster_count + 2, 0) {}

Stamp Volume::now() const {
    if (clock_) return clock_();
    const std::optional<host::platform::LocalTime> tm =
        host::platform::local_time(static_cast<std::int64_t>(std::time(nullptr)));
    if (!tm) return {0, static_cast<std::uint16_t>((1 << 5) | 1)};  // 1980-01-01, DOS's first day
    const int year = std::clamp(tm->year, 1980, 2107);
    return {static_cast<std::uint16_t>((tm->hour << 11) | (tm->minute << 5) | (tm->second / 2)),
            static_cast<std::uint16_t>(((year - 1980) << 9) | (tm->month << 5) | tm->day)};
}

bool Volume::sound(const std::vector<std::uint32_t>& clusters) const {
    return std::all_of(clusters.begin(), clusters.end(), [&](std::uint32_t c) { return claims_[c] == 1; });
}

void Volume::claim_tree(Dir dir, int depth) {
    const Answer<std::vector<Entry>> entries = read_entries(dir, false);
    if (!entries.ok()) return;
    for (const Entry& e : entries.value) {
        const DirEntry& d = e.entry;
        if (d.is_label() || is_dot_entry(d) || d.first_cluster == 0) continue;
        const bool first_time = fat_.is_data_cluster(d.first_cluster) && claims_[d.first_cluster] == 0;
        // Walks as far as the chain goes, a broken one too, so that another
        // chain running into it is seen to cross it.
        std::uint32_t c = d.first_cluster;
        for (std::uint32_t steps = 0; fat_.is_data_cluster(c) && steps < g_.cluster_count; ++steps) {
            if (claims_[c] < 2) ++claims_[c];
            const std::uint32_t next = fat_.get(c);
            if (fat_.is_end(next)) break;
            c = next;
        }
        if ((d.attributes & ATTR_DIRECTORY) != 0 && first_time && depth < DEEPEST_DIRECTORY) {
            claim_tree(Dir{d.first_cluster}, depth + 1);
        }
    }
}

Answer<std::vector<std::uint64_t>> Volume::slots(Dir dir, bool claims_checked) {
    std::vector<std::uint64_t> at;
    if (dir.cluster == 0) {
        for (std::uint32_t i = 0; i < g_.root_entries; ++i) at.push_back(g_.root_offset() + i * ENTRY_BYTES);
        return {0, std::move(at)};
    }
    const std::optional<std::vector<std::uint32_t>> chain = fat_.chain(dir.cluster);
    if (!chain || (claims_checked && !sound(*chain))) return {ERROR_READ_FAULT, {}};
    const std::uint32_t per_cluster = g_.cluster_bytes() / ENTRY_BYTES;
    for (std::uint32_t c : *chain) {
        for (std::uint32_t i = 0; i < per_cluster; ++i) at.push_back(g_.cluster_offset(c) + i * ENTRY_BYTES);
    }
    return {0, std::move(at)};
}

Answer<std::vector<Entry>> Volume::read_entries(Dir dir, bool claims_checked) {
    const Answer<std::vector<std::uint64_t>> at = slots(dir, claims_checked);
    if (!at.ok()) return {at.error, {}};
    std::vector<Entry> entries;
    std::array<std::uint8_t, ENTRY_BYTES> bytes{};
    for (std::uint64_t slot : at.value) {
        if (!device_->read(slot, bytes)) return {ERROR_READ_FAULT, {}};
        if (bytes[0] == END_OF_DIRECTORY) break;
        if (bytes[0] == DELETED_MARK || bytes[11] == ATTR_LONG_NAME_PART) continue;
        entries.push_back({DirEntry::decode(bytes), dir, slot});
    }
    return {0, std::move(entries)};
}

Answer<std::vector<Entry>> Volume::list(Dir dir) { return read_entries(dir, true); }

Answer<std::optional<Entry>> Volume::find(Dir dir, std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = ascii_upper(c);
    const std::optional<RawName> raw = raw_name_of(upper);
    if (!raw) return {0, std::nullopt};
    Answer<std::vector<Entry>> entries = read_entries(dir, true);
    if (!entries.ok()) return {entries.error, std::nullopt};
    for (Entry& e : entries.value) {
        if (!e.entry.is_label() && same_name(e.entry.raw, *raw)) return {0, std::move(e)};
    }
    return {0, std::nullopt};
}

Answer<Dir> Volume::directory(std::span<const std::string> names) {
    Dir dir;
    std::vector<std::uint32_t> on_the_way;
    for (const std::string& name : names) {
        const Answer<std::optional<Entry>> found = find(dir, name);
        if (!found.ok()) return {found.error, {}};
        if (!found.value || (found.value->entry.attributes & ATTR_DIRECTORY) == 0) {
            return {ERROR_PATH_NOT_FOUND, {}};
        }
        // ".." of a directory in the root holds cluster 0: the root. Any
        // other entry leading back to the root or to a directory on the way
        // here is damage that would loop: that directory cannot be read, as
        // a cross-linked one cannot.
        const std::uint32_t c = found.value->entry.first_cluster;
        if (!is_dot_entry(found.value->entry)) {
            if (c == 0 || std::find(on_the_way.begin(), on_the_way.end(), c) != on_the_way.end()) {
                return {ERROR_READ_FAULT, {}};
            }
            on_the_way.push_back(c);
        }
        dir = Dir{c};
    }
    return {0, dir};
}

std::uint16_t Volume::write_entry(std::uint64_t slot, const DirEntry& e) {
    std::array<std::uint8_t, ENTRY_BYTES> bytes{};
    if (!device_->read(slot, bytes)) return ERROR_READ_FAULT;
    e.encode(bytes);
    return device_->write(slot, bytes) ? 0 : ERROR_WRITE_FAULT;
}

std::uint16_t Volume::free_long_name(const Entry& e) {
    const Answer<std::vector<std::uint64_t>> at = slots(e.parent, false);
    if (!at.ok()) return at.error;
    const auto here = std::find(at.value.begin(), at.value.end(), e.slot);
    const std::uint8_t sum = long_name_checksum(e.entry.raw);
    std::array<std::uint8_t, ENTRY_BYTES> bytes{};
    for (auto it = here; it != at.value.begin();) {
        --it;
        if (!device_->read(*it, bytes)) return ERROR_READ_FAULT;
        if (bytes[11] != ATTR_LONG_NAME_PART || bytes[0] == DELETED_MARK ||
            bytes[LONG_NAME_CHECKSUM_AT] != sum) {
            break;
        }
        const std::array<std::uint8_t, 1> mark{DELETED_MARK};
        if (!device_->write(*it, mark)) return ERROR_WRITE_FAULT;
        if ((bytes[0] & LONG_NAME_FIRST_STORED) != 0) break;
    }
    return 0;
}

std::uint16_t Volume::finish() { return fat_.flush(*device_) ? 0 : ERROR_WRITE_FAULT; }

std::uint32_t Volume::allocate() {
    const std::uint32_t c = fat_.find_free();
    if (c == 0) return 0;
    fat_.set(c, fat_.end_mark());
    claims_[c] = 1;
    return c;
}

std::uint16_t Volume::link(std::uint32_t after, std::uint32_t c) {
    // The new clusters' own entries first: a crash before the link leaves
    // them lost, never a chain that runs into a free cluster.
    if (const std::uint16_t error = finish()) return error;
    fat_.set(after, c);
    return finish();
}

void Volume::free_chain(std::uint32_t first) {
    std::uint32_t c = first;
    for (std::uint32_t steps = 0; fat_.is_data_cluster(c) && steps < g_.cluster_count; ++steps) {
        if (claims_[c] != 1) return;  // another file's too: left for a disk check
        const std::uint32_t next = fat_.get(c);
        fat_.set(c, 0);
        claims_[c] = 0;
        if (fat_.is_end(next)) return;
        c = next;
    }
}

Answer<std::uint64_t> Volume::free_slot(Dir dir) {
    const Answer<std::vector<std::uint64_t>> at = slots(dir, true);
    if (!at.ok()) return {at.error, 0};
    std::array<std::uint8_t, 1> first{};
    for (std::uint64_t slot : at.value) {
        if (!device_->read(slot, first)) return {ERROR_READ_FAULT, 0};
        if (first[0] == END_OF_DIRECTORY || first[0] == DELETED_MARK) return {0, slot};
    }
    // The root has a fixed size; a subdirectory grows by a zeroed cluster.
    if (dir.cluster == 0) return {ERROR_ACCESS_DENIED, 0};
    const std::uint32_t c = allocate();
    if (c == 0) return {ERROR_ACCESS_DENIED, 0};
    const std::vector<std::uint8_t> zeros(g_.cluster_bytes(), 0);
    if (!device_->write(g_.cluster_offset(c), zeros)) return {ERROR_WRITE_FAULT, 0};
    if (const std::uint16_t error = link(fat_.chain(dir.cluster)->back(), c)) return {error, 0};
    return {0, g_.cluster_offset(c)};
}

Answer<Entry> Volume::create(Dir dir, std::string_view name, std::uint8_t attributes) {
    const Change change(*this);
    if (change.error() != 0) return {change.error(), {}};
    const std::optional<RawName> raw = raw_name_of(name);
    if (!raw) return {ERROR_PATH_NOT_FOUND, {}};
    Answer<std::optional<Entry>> found = find(dir, name);
    if (!found.ok()) return {found.error, {}};
    const Stamp stamp = now();
    const std::uint8_t stored =
        static_cast<std::uint8_t>((attributes & (ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM)) | ATTR_ARCHIVE);
    if (found.value) {
        Entry e = *found.value;
        if ((e.entry.attributes & (ATTR_DIRECTORY | ATTR_READ_ONLY)) != 0) return {ERROR_ACCESS_DENIED, {}};
        // The file made in its place is the program's, with its 8.3 name.
        if (const std::uint16_t error = free_long_name(e)) return {error, {}};
        const std::uint32_t old_chain = e.entry.first_cluster;
        e.entry.first_cluster = 0;
        e.entry.size = 0;
        e.entry.attributes = stored;
        e.entry.time = stamp.time;
        e.entry.date = stamp.date;
        if (const auto open = open_files_.find(e.slot); open != open_files_.end()) {
            if (const std::shared_ptr<File> f = open->second.lock()) {
                f->size = 0;
                f->clusters.clear();
                f->linked = 0;
            }
        }
        // The entry first, then the FAT: a crash between leaves lost
        // clusters. A damaged chain is freed only as far as it is this
        // file's alone.
        if (const std::uint16_t error = write_entry(e.slot, e.entry)) return {error, {}};
        free_chain(old_chain);
        if (const std::uint16_t error = finish()) return {error, {}};
        return {0, e};
    }
    const Answer<std::uint64_t> slot = free_slot(dir);
    if (!slot.ok()) {
        (void)finish();
        return {slot.error, {}};
    }
    Entry e;
    e.entry.raw = *raw;
    e.entry.attributes = stored;
    e.entry.time = stamp.time;
    e.entry.date = stamp.date;
    e.parent = dir;
    e.slot = slot.value;
    if (const std::uint16_t error = finish()) return {error, {}};
    std::array<std::uint8_t, ENTRY_BYTES> bytes{};
    e.entry.encode(bytes);
    if (!device_->write(e.slot, bytes)) return {ERROR_WRITE_FAULT, {}};
    return {0, e};
}

Answer<Entry> Volume::make_dir(Dir dir, std::string_view name) {
    const Change change(*this);
    if (change.error() != 0) return {change.error(), {}};
    const std::optional<RawName> raw = raw_name_of(name);
    if (!raw) return {ERROR_PATH_NOT_FOUND, {}};
    const Answer<std::optional<Entry>> found = find(dir, name);
    if (!found.ok()) return {found.error, {}};
    if (found.value) return {ERROR_ACCESS_DENIED, {}};
    const Answer<std::uint64_t> slot = free_slot(dir);
    if (!slot.ok()) {
        (void)finish();
        return {slot.error, {}};
    }
    const std::uint32_t c = allocate();
    if (c == 0) {
        (void)finish();
        return {ERROR_ACCESS_DENIED, {}};
    }
    const Stamp stamp = now();
    std::vector<std::uint8_t> cluster(g_.cluster_bytes(), 0);
    DirEntry dot;
    dot.raw = fcb_form(".");
    dot.attributes = ATTR_DIRECTORY;
    dot.time = stamp.time;
    dot.date = stamp.date;
    dot.first_cluster = c;
    dot.encode(std::span<std::uint8_t, ENTRY_BYTES>(cluster.data(), ENTRY_BYTES));
    DirEntry dotdot = dot;
    dotdot.raw = fcb_form("..");
    dotdot.first_cluster = dir.cluster;
    dotdot.encode(std::span<std::uint8_t, ENTRY_BYTES>(cluster.data() + ENTRY_BYTES, ENTRY_BYTES));
    if (!device_->write(g_.cluster_offset(c), cluster)) return {ERROR_WRITE_FAULT, {}};
    if (const std::uint16_t error = finish()) return {error, {}};

    Entry e;
    e.entry = dot;
    e.entry.raw = *raw;
    e.parent = dir;
    e.slot = slot.value;
    std::array<std::uint8_t, ENTRY_BYTES> bytes{};
    e.entry.encode(bytes);
    if (!device_->write(e.slot, bytes)) return {ERROR_WRITE_FAULT, {}};
    return {0, e};
}

std::uint16_t Volume::remove(const Entry& e) {
    const Change change(*this);
    if (change.error() != 0) return change.error();
    if ((e.entry.attributes & (ATTR_DIRECTORY | ATTR_VOLUME_LABEL)) != 0) return ERROR_ACCESS_DENIED;
    if (const std::uint16_t error = free_long_name(e)) return error;
    const std::array<std::uint8_t, 1> mark{DELETED_MARK};
    if (!device_->write(e.slot, mark)) return ERROR_WRITE_FAULT;
    if (const auto open = open_files_.find(e.slot); open != open_files_.end()) {
        // A handle left open onto a deleted file must not write into
        // clusters that a new file may get; clusters it has not linked yet
        // are freed with the rest.
        if (const std::shared_ptr<File> f = open->second.lock()) {
            (void)settle(*f);
            f->broken = true;
        }
        open_files_.erase(open);
    }
    free_chain(e.entry.first_cluster);
    return finish();
}

std::uint16_t Volume::rename(const Entry& e, Dir to, std::string_view name) {
    const Change change(*this);
    if (change.error() != 0) return change.error();
    if (e.entry.is_label() || is_dot_entry(e.entry)) return ERROR_ACCESS_DENIED;
    const std::optional<RawName> raw = raw_name_of(name);
    if (!raw) return ERROR_PATH_NOT_FOUND;
    const Answer<std::optional<Entry>> taken = find(to, name);
    if (!taken.ok()) return taken.error;
    if (taken.value) return taken.value->slot == e.slot ? 0 : ERROR_ACCESS_DENIED;

    const bool is_dir = (e.entry.attributes & ATTR_DIRECTORY) != 0;
    if (is_dir && to != e.parent) {
        // A directory moved under itself would leave the tree.
        Dir up = to;
        for (int depth = 0; up.cluster != 0 && depth < DEEPEST_DIRECTORY; ++depth) {
            if (up.cluster == e.entry.first_cluster) return ERROR_ACCESS_DENIED;
            // ".." is the second entry of every subdirectory.
            const Answer<std::vector<Entry>> entries = read_entries(up, true);
            if (!entries.ok() || entries.value.size() < 2) return ERROR_ACCESS_DENIED;
            up = Dir{entries.value[1].entry.first_cluster};
        }
    }

    // A long name was the old name's: it goes with it.
    DirEntry moved = e.entry;
    moved.raw = *raw;
    if (to == e.parent) {
        if (const std::uint16_t error = free_long_name(e)) return error;
        if (const auto open = open_files_.find(e.slot); open != open_files_.end()) {
            if (const std::shared_ptr<File> f = open->second.lock()) f->name = moved.raw;
        }
        return write_entry(e.slot, moved);
    }

    const Answer<std::uint64_t> slot = free_slot(to);
    if (!slot.ok()) {
        (void)finish();
        return slot.error;
    }
    if (const std::uint16_t error = finish()) return error;
    if (const std::uint16_t error = free_long_name(e)) return error;
    std::array<std::uint8_t, ENTRY_BYTES> bytes{};
    if (!device_->read(e.slot, bytes)) return ERROR_READ_FAULT;
    moved.encode(bytes);
    // A crash between the two writes leaves a file lost (its clusters
    // free for a disk check to claim), never two entries on one chain; a
    // directory, whose loss would take its files, is written in its new
    // place first.
    const std::array<std::uint8_t, 1> mark{DELETED_MARK};
    if (!is_dir && !device_->write(e.slot, mark)) return ERROR_WRITE_FAULT;
    if (!device_->write(slot.value, bytes)) return ERROR_WRITE_FAULT;
    if (is_dir && !device_->write(e.slot, mark)) return ERROR_WRITE_FAULT;
    if (is_dir) {
        const Answer<std::vector<Entry>> entries = read_entries(Dir{e.entry.first_cluster}, true);
        if (entries.ok() && entries.value.size() >= 2 && entries.value[1].entry.raw[1] == '.') {
            DirEntry dotdot = entries.value[1].entry;
            dotdot.first_cluster = to.cluster;
            if (const std::uint16_t error = write_entry(entries.value[1].slot, dotdot)) return error;
        }
    }
    if (const auto open = open_files_.find(e.slot); open != open_files_.end()) {
        if (const std::shared_ptr<File> f = open->second.lock()) {
            f->slot = slot.value;
            f->name = moved.raw;
            open_files_[slot.value] = f;
        }
        open_files_.erase(e.slot);
    }
    return 0;
}

std::uint16_t Volume::set_attributes(const Entry& e, std::uint8_t attributes) {
    const Change change(*this);
    if (change.error() != 0) return change.error();
    if ((e.entry.attributes & (ATTR_DIRECTORY | ATTR_VOLUME_LABEL)) != 0) return ERROR_ACCESS_DENIED;
    std::array<std::uint8_t, ENTRY_BYTES> bytes{};
    if (!device_->read(e.slot, bytes)) return ERROR_READ_FAULT;
    bytes[11] =
        static_cast<std::uint8_t>(attributes & (ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE));
    return device_->write(e.slot, bytes) ? 0 : ERROR_WRITE_FAULT;
}

bool Volume::is_open(const Entry& e) const {
    const auto open = open_files_.find(e.slot);
    return open != open_files_.end() && !open->second.expired();
}

std::shared_ptr<File> Volume::open(const Entry& e) {
    if (const auto open = open_files_.find(e.slot); open != open_files_.end()) {
        if (std::shared_ptr<File> f = open->second.lock()) return f;
    }
    auto f = std::make_shared<File>();
    f->slot = e.slot;
    f->name = e.entry.raw;
    f->size = e.entry.size;
    std::optional<std::vector<std::uint32_t>> chain = fat_.chain(e.entry.first_cluster);
    if (chain && sound(*chain)) {
        f->clusters = std::move(*chain);
        f->linked = f->clusters.size();
        f->broken = std::uint64_t{f->clusters.size()} * g_.cluster_bytes() < f->size;
    } else {
        f->broken = true;
    }
    open_files_[e.slot] = f;
    return f;
}

Answer<std::uint32_t> Volume::read(File& f, std::uint32_t position, std::span<std::uint8_t> bytes) {
    if (position >= f.size || bytes.empty()) return {0, 0};
    if (f.broken) return {ERROR_READ_FAULT, 0};
    const std::uint32_t count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes.size(), f.size - position));
    const std::uint32_t cb = g_.cluster_bytes();
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint32_t at = position + done;
        const std::uint32_t in_cluster = at % cb;
        const std::uint32_t n = std::min(count - done, cb - in_cluster);
        const std::uint32_t c = f.clusters[at / cb];
        if (!device_->read(g_.cluster_offset(c) + in_cluster, bytes.subspan(done, n))) {
            return {ERROR_READ_FAULT, 0};
        }
        done += n;
    }
    return {0, count};
}

std::uint16_t Volume::grow(File& f, std::uint32_t bytes_needed) {
    const std::uint32_t cb = g_.cluster_bytes();
    const std::uint64_t need = (std::uint64_t{bytes_needed} + cb - 1) / cb;
    while (f.clusters.size() < need) {
        const std::uint32_t c = allocate();
        if (c == 0) return ERROR_ACCESS_DENIED;  // the disk is full
        if (f.clusters.size() > f.linked) fat_.set(f.clusters.back(), c);
        f.clusters.push_back(c);
    }
    return 0;
}

std::uint16_t Volume::settle(File& f) {
    if (f.linked < f.clusters.size() && f.linked > 0) {
        if (const std::uint16_t error = link(f.clusters[f.linked - 1], f.clusters[f.linked])) return error;
    }
    // A first cluster is linked by the entry, written after this.
    f.linked = f.clusters.size();
    return finish();
}

std::uint16_t Volume::zero(File& f, std::uint32_t from, std::uint32_t to) {
    const std::uint32_t cb = g_.cluster_bytes();
    const std::vector<std::uint8_t> zeros(cb, 0);
    while (from < to) {
        const std::uint32_t in_cluster = from % cb;
        const std::uint32_t n = std::min(to - from, cb - in_cluster);
        const std::span<const std::uint8_t> part(zeros.data(), n);
        if (!device_->write(g_.cluster_offset(f.clusters[from / cb]) + in_cluster, part))
            return ERROR_WRITE_FAULT;
        from += n;
    }
    return 0;
}

std::uint16_t Volume::store_file(File& f) {
    // The data is on the disk: then the FAT, then the entry.
    if (const std::uint16_t error = settle(f)) return error;
    return write_file_entry(f);
}

std::uint16_t Volume::write_file_entry(const File& f) {
    std::array<std::uint8_t, ENTRY_BYTES> bytes{};
    if (!device_->read(f.slot, bytes)) return ERROR_READ_FAULT;
    DirEntry e = DirEntry::decode(bytes);
    const Stamp stamp = now();
    e.size = f.size;
    e.first_cluster = f.clusters.empty() ? 0 : f.clusters.front();
    e.time = stamp.time;
    e.date = stamp.date;
    e.attributes |= ATTR_ARCHIVE;
    return write_entry(f.slot, e);
}

Answer<std::uint32_t> Volume::write(File& f, std::uint32_t position, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {0, 0};
    const Change change(*this);
    if (change.error() != 0) return {change.error(), 0};
    if (f.broken) return {ERROR_WRITE_FAULT, 0};
    // A file ends within 4 GiB: what lies beyond is not written.
    std::uint32_t count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes.size(), 0xFFFFFFFFu - position));
    const std::uint32_t cb = g_.cluster_bytes();
    (void)grow(f, position + count);  // a full disk gives a short count below
    const std::uint64_t held = std::uint64_t{f.clusters.size()} * cb;
    count =
        held <= position ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(count, held - position));
    if (position > f.size) {
        const std::uint32_t gap_end = static_cast<std::uint32_t>(std::min<std::uint64_t>(position, held));
        if (const std::uint16_t error = zero(f, f.size, gap_end)) return {error, 0};
        if (count == 0) {
            f.size = std::max(f.size, gap_end);
            return {store_file(f), 0};
        }
    }
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint32_t at = position + done;
        const std::uint32_t in_cluster = at % cb;
        const std::uint32_t n = std::min(count - done, cb - in_cluster);
        if (!device_->write(g_.cluster_offset(f.clusters[at / cb]) + in_cluster, bytes.subspan(done, n))) {
            f.size = std::max(f.size, at);
            (void)store_file(f);
            return {ERROR_WRITE_FAULT, 0};
        }
        done += n;
    }
    f.size = std::max(f.size, position + count);
    if (const std::uint16_t error = store_file(f)) return {error, 0};
    return {0, count};
}

std::uint16_t Volume::set_size(File& f, std::uint32_t size) {
    const Change change(*this);
    if (change.error() != 0) return change.error();
    if (f.broken) return ERROR_WRITE_FAULT;
    if (size == f.size) return 0;
    const std::uint32_t cb = g_.cluster_bytes();
    if (size < f.size) {
        if (const std::uint16_t error = settle(f)) return error;
        const std::size_t keep = (std::uint64_t{size} + cb - 1) / cb;
        f.size = size;
        if (keep >= f.clusters.size()) return write_file_entry(f);
        // The entry first, then the end of the chain, then the clusters cut
        // off: a crash on the way leaves the file as its entry says and
        // lost clusters at most.
        const std::uint32_t cut = f.clusters[keep];
        f.clusters.resize(keep);
        f.linked = keep;
        if (const std::uint16_t error = write_file_entry(f)) return error;
        if (keep > 0) {
            fat_.set(f.clusters.back(), fat_.end_mark());
            if (const std::uint16_t error = finish()) return error;
        }
        free_chain(cut);
        return finish();
    }
    const std::uint16_t full = grow(f, size);
    const std::uint32_t reach =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(size, std::uint64_t{f.clusters.size()} * cb));
    if (const std::uint16_t error = zero(f, f.size, reach)) return error;
    f.size = reach;
    if (const std::uint16_t error = store_file(f)) return error;
    return full;
}

}  // namespace dos::fat
