#include "tools/mkdisks/dat_check.h"

#include <algorithm>
#include <set>

#include "dos/ascii_case.h"
#include "dos/host/platform/utf8_path.h"
#include "tools/mkdisks/host_text.h"

namespace mkdisks {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = dos::ascii_upper(c);
    return out;
}

bool same_name(std::string_view a, std::string_view b) { return upper(a) == upper(b); }

// What the DAT says of an entry against what a disk holds: the size, and
// every hash the DAT gives (at least the size when it gives none).
bool matches(const DatRom& rom, std::uint64_t size, const std::optional<FileHashes>& h) {
    if (!h || (rom.size && *rom.size != size)) return false;
    if (!rom.crc32.empty() && rom.crc32 != h->crc32_text()) return false;
    if (!rom.sha1.empty() && rom.sha1 != h->sha1_text()) return false;
    return rom.size || !rom.crc32.empty() || !rom.sha1.empty();
}

// "disk2" as a disk's number, or 0.
std::size_t disk_number(std::string_view part) {
    if (part.size() < 5 || !same_name(part.substr(0, 4), "disk")) return 0;
    std::size_t n = 0;
    for (const char c : part.substr(4)) {
        if (c < '0' || c > '9' || n > 1000) return 0;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

class Matcher {
  public:
    Matcher(const std::vector<DiskCheck>& disks, const std::vector<std::size_t>& order)
        : disks_(disks), order_(order) {}

    DatEntryCheck check(const DatRom& rom) {
        DatEntryCheck e{rom.name, rom, DAT_MISSING, std::nullopt};
        std::string name = rom.name;
        std::replace(name.begin(), name.end(), '/', '\\');
        const std::size_t folder = name.find('\\');
        if (folder != std::string::npos) {
            check_file(disk_number(std::string_view(name).substr(0, folder)), name.substr(folder + 1), e);
        } else if (const std::size_t n = volume_number(name)) {
            check_volume(n, e);
            if (e.verdict != DAT_NO_VOLUME) volume_entries_ += 1;
            if (e.verdict == DAT_OK) volumes_matched_ += 1;
        } else {
            check_image(e);
        }
        return e;
    }

    // An image entry that nothing given is, where every volume entry matched.
    [[nodiscard]] bool volumes_all_match() const { return volume_entries_ > 0 && volumes_matched_ == volume_entries_; }

    // The files of the disks that no entry named.
    void add_extras(std::vector<DatEntryCheck>& entries) const {
        for (std::size_t n = 0; n < order_.size(); ++n) {
            const DiskCheck& disk = disks_[order_[n]];
            for (const FileCheck& f : disk.files) {
                if (named_.count({order_[n], upper(f.path)}) != 0) continue;
                entries.push_back({dat_file_name(n + 1, f.path), {}, DAT_EXTRA, found_file(disk, f)});
            }
        }
    }

  private:
    static std::size_t volume_number(const std::string& name) {
        if (name.size() < 5 || !same_name(name.substr(name.size() - 4), ".img")) return 0;
        return disk_number(std::string_view(name).substr(0, name.size() - 4));
    }

    static DatFound found_file(const DiskCheck& disk, const FileCheck& f) {
        return {disk.disk, f.path, f.size.value_or(0), f.hashes};
    }

    // On the disk the name gives first, then on any other that holds it.
    void check_file(std::size_t number, const std::string& path, DatEntryCheck& e) {
        std::vector<std::size_t> places;
        if (number >= 1 && number <= order_.size()) places.push_back(order_[number - 1]);
        for (const std::size_t place : order_) {
            if (places.empty() || place != places.front()) places.push_back(place);
        }
        for (const std::size_t place : places) {
            const DiskCheck& disk = disks_[place];
            for (const FileCheck& f : disk.files) {
                if (!same_name(dos_name_text(f.path.substr(std::min<std::size_t>(3, f.path.size()))), path)) continue;
                named_.insert({place, upper(f.path)});
                if (matches(e.expected, f.size.value_or(0), f.hashes)) {
                    e.verdict = DAT_OK;
                    e.found = found_file(disk, f);
                    return;
                }
                if (!e.found) {
                    e.verdict = DAT_CHANGED;
                    e.found = found_file(disk, f);
                }
            }
        }
    }

    void check_volume(std::size_t number, DatEntryCheck& e) {
        for (const std::size_t place : order_) {
            const VolumeFacts& v = disks_[place].volume;
            if (v.read && matches(e.expected, v.size, v.hashes)) {
                e.verdict = DAT_OK;
                e.found = DatFound{disks_[place].disk, "volume", v.size, v.hashes};
                return;
            }
        }
        if (number <= order_.size()) {
            const DiskCheck& disk = disks_[order_[number - 1]];
            if (disk.volume.read) {
                e.verdict = DAT_CHANGED;
                e.found = DatFound{disk.disk, "volume", disk.volume.size, disk.volume.hashes};
            } else if (!disk.image_size && !disk.files.empty()) {
                e.verdict = DAT_NO_VOLUME;  // a folder
            }
        }
    }

    void check_image(DatEntryCheck& e) const {
        for (const std::size_t place : order_) {
            const DiskCheck& disk = disks_[place];
            if (disk.image_size && matches(e.expected, *disk.image_size, disk.image_hashes)) {
                e.verdict = DAT_OK;
                e.found = DatFound{disk.disk, "image", *disk.image_size, disk.image_hashes};
                return;
            }
        }
    }

    const std::vector<DiskCheck>& disks_;
    const std::vector<std::size_t>& order_;
    std::set<std::pair<std::size_t, std::string>> named_;  // (disk, DOS path in upper case)
    std::size_t volume_entries_ = 0;
    std::size_t volumes_matched_ = 0;
};

}  // namespace

bool DatCheck::matches() const {
    return std::none_of(entries.begin(), entries.end(), [](const DatEntryCheck& e) { return e.failed(); });
}

std::string dat_file_name(std::size_t number, std::string_view dos_path) {
    if (dos_path.size() >= 3 && dos_path[1] == ':') dos_path.remove_prefix(3);
    return "disk" + std::to_string(number) + "\\" + dos_name_text(dos_path);
}

std::string dat_volume_name(std::size_t number) { return "disk" + std::to_string(number) + ".img"; }

std::string dat_image_name(const std::filesystem::path& image) {
    return valid_utf8(dos::host::platform::utf8_of(image.filename()));
}

DatCheck check_against_dat(const Dat& dat, const std::filesystem::path& file, const std::vector<DiskCheck>& disks,
                           const std::vector<std::size_t>& order) {
    DatCheck check;
    check.file = file;
    Matcher matcher(disks, order);
    for (const DatRom& rom : dat.roms) check.entries.push_back(matcher.check(rom));
    // Image entries are settled once every volume entry has been seen.
    for (DatEntryCheck& e : check.entries) {
        const bool image_entry = e.name.find_first_of("\\/") == std::string::npos && e.verdict == DAT_MISSING &&
                                 e.found == std::nullopt;
        if (image_entry && matcher.volumes_all_match()) e.verdict = DAT_OTHER_DUMP;
    }
    matcher.add_extras(check.entries);
    return check;
}

}  // namespace mkdisks
