#include "tools/mkdisks/verify_report.h"

#include <cstdio>

#include "dos/host/platform/utf8_path.h"
#include "tools/mkdisks/host_text.h"
#include "tools/mkdisks/json_text.h"
#include "tools/mkdisks/number_text.h"

namespace mkdisks {

namespace {

std::string hex4(std::uint16_t v) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", v);
    return text;
}

std::string json_or_null(const std::string& text, bool host) {
    if (text.empty()) return "null";
    return host ? json_host_text(text) : json_dos_text(text);
}

std::string json_or_null(const std::optional<std::string>& text) {
    return text ? json_dos_text(*text) : "null";
}

template <class T>
std::string json_number(const std::optional<T>& n) {
    return n ? std::to_string(*n) : "null";
}

std::string json_sum(std::optional<std::uint16_t> sum) { return sum ? "\"" + hex4(*sum) + "\"" : "null"; }

std::string json_hashes(const std::optional<FileHashes>& h) {
    if (!h) return "\"crc32\": null, \"sha1\": null";
    return "\"crc32\": \"" + h->crc32_text() + "\", \"sha1\": \"" + h->sha1_text() + "\"";
}

std::string json_notes(const std::vector<std::string>& notes) {
    std::string text = "[";
    for (std::size_t i = 0; i < notes.size(); ++i) text += (i == 0 ? "" : ", ") + json_host_text(notes[i]);
    return text + "]";
}

std::string json_set_disk(const SetCheck& set, std::size_t place) {
    if (set.disk1 == place) return "1";
    if (set.disk2 == place) return "2";
    return "null";
}

void write_json_disk(const DiskCheck& disk, std::size_t place, const SetCheck& set, std::ostream& out) {
    out << "    {\"disk\": " << json_host_text(dos::host::platform::utf8_of(disk.disk))
        << ", \"given\": " << place + 1 << ", \"set_disk\": " << json_set_disk(set, place)
        << ", \"verdict\": " << json_dos_text(disk.verdict)
        << ", \"reason\": " << json_or_null(disk.reason, true)
        << ",\n     \"label\": " << json_or_null(disk.label, false)
        << ", \"boot_label\": " << json_or_null(disk.volume.boot_label)
        << ", \"root_label\": " << json_or_null(disk.volume.root_label)
        << ", \"notes\": " << json_notes(disk.notes) << ",\n     \"image\": ";
    if (disk.image_size) {
        out << "{\"size\": " << *disk.image_size << ", " << json_hashes(disk.image_hashes) << "}";
    } else {
        out << "null";
    }
    out << ",\n     \"volume\": ";
    if (disk.volume.read) {
        out << "{\"offset\": " << disk.volume.offset << ", \"size\": " << disk.volume.size << ", "
            << json_hashes(disk.volume.hashes) << ", \"unreadable_sectors\": " << disk.volume.unreadable_sectors
            << "}";
    } else {
        out << "null";
    }
    out << ",\n     \"files\": [";
    for (std::size_t i = 0; i < disk.files.size(); ++i) {
        const FileCheck& f = disk.files[i];
        out << (i == 0 ? "\n" : ",\n") << "      {\"path\": " << json_dos_text(f.path)
            << ", \"size\": " << json_number(f.size) << ", \"expected\": " << json_sum(f.expected)
            << ", \"sum\": " << json_sum(f.sum) << ", " << json_hashes(f.hashes)
            << ", \"verdict\": " << json_dos_text(f.verdict) << "}";
    }
    out << (disk.files.empty() ? "]}" : "\n     ]}");
}

void write_json_set(const SetCheck& set, std::ostream& out) {
    out << "  \"set\": {\"verdict\": " << json_dos_text(set.verdict) << ", \"reason\": " << json_or_null(set.reason, true)
        << ", \"unpacked_size\": " << json_number(set.unpacked_size) << ", \"unpacked_crc32\": "
        << (set.unpacked_hashes ? "\"" + set.unpacked_hashes->crc32_text() + "\"" : "null")
        << ", \"unpacked_sha1\": " << (set.unpacked_hashes ? "\"" + set.unpacked_hashes->sha1_text() + "\"" : "null")
        << ",\n          \"damage\": ";
    if (set.damage) {
        out << "{\"disk\": " << json_host_text(dos::host::platform::utf8_of(set.damage->disk))
            << ", \"file\": " << json_dos_text(set.damage->file) << ", \"offset\": " << set.damage->offset
            << "}";
    } else {
        out << "null";
    }
    out << ", \"notes\": " << json_notes(set.notes) << "}";
}

std::string json_found(const std::optional<DatFound>& found) {
    if (!found) return "null";
    const bool dos_path = found->what != "image" && found->what != "volume";
    return "{\"disk\": " + json_host_text(dos::host::platform::utf8_of(found->disk)) +
           ", \"what\": " + (dos_path ? json_dos_text(found->what) : json_host_text(found->what)) +
           ", \"size\": " + std::to_string(found->size) + ", " + json_hashes(found->hashes) + "}";
}

void write_json_dat(const std::optional<DatCheck>& dat, std::ostream& out) {
    out << "  \"dat\": ";
    if (!dat) {
        out << "null";
        return;
    }
    out << "{\"file\": " << json_host_text(dos::host::platform::utf8_of(dat->file))
        << ", \"verdict\": " << (dat->matches() ? "\"MATCH\"" : "\"MISMATCH\"") << ",\n   \"entries\": [";
    for (std::size_t i = 0; i < dat->entries.size(); ++i) {
        const DatEntryCheck& e = dat->entries[i];
        const DatRom& x = e.expected;
        out << (i == 0 ? "\n" : ",\n") << "    {\"name\": " << json_host_text(e.name)
            << ", \"verdict\": " << json_host_text(e.verdict) << ", \"size\": " << json_number(x.size)
            << ", \"crc32\": " << (x.crc32.empty() ? "null" : json_host_text(x.crc32))
            << ", \"sha1\": " << (x.sha1.empty() ? "null" : json_host_text(x.sha1))
            << ",\n     \"found\": " << json_found(e.found) << "}";
    }
    out << (dat->entries.empty() ? "]}" : "\n   ]}");
}

std::string hash_line(const std::string& what, std::optional<std::uint64_t> size,
                      std::optional<std::uint16_t> sum, const std::optional<FileHashes>& h) {
    std::string line = what;
    if (!size || !h) return line + "  cannot be read\n";
    line += "  size " + std::to_string(*size);
    if (sum) line += "  sum " + hex4(*sum);
    return line + "  crc32 " + h->crc32_text() + "  sha1 " + h->sha1_text() + "\n";
}

std::string host(std::string_view dos_text) { return dos_name_text(dos_text); }

// "Volume label: KORDISK1." and its like, for an image.
std::string label_line(const VolumeFacts& v) {
    if (v.boot_label && v.root_label && !same_label(*v.boot_label, *v.root_label)) {
        return "Volume labels: " + host(*v.boot_label) + " in the boot sector, " + host(*v.root_label) +
               " in the root directory.\n";
    }
    const std::optional<std::string> label = volume_label(v);
    return "Volume label: " + (label ? host(*label) : std::string("none")) + ".\n";
}

void write_text_disk(const DiskCheck& disk, std::size_t place, const VerifyReport& report, bool hashes,
                     std::ostream& out) {
    if (report.disks.size() > 1) {
        out << "== " << dos::host::platform::utf8_of(disk.disk);
        // Where the set's order is not the order given, each heading says it.
        bool reordered = false;
        for (std::size_t i = 0; i < report.order.size(); ++i) reordered = reordered || report.order[i] != i;
        if (reordered && report.set.disk1 == place) out << " (disk 1 of the set)";
        if (reordered && report.set.disk2 == place) out << " (disk 2 of the set)";
        out << "\n";
    }
    out << disk.printed;
    if (disk.verdict == DISK_NO_TABLE) out << "No table: " << disk.reason << ".\n";
    for (const FileCheck& f : disk.files) {
        if (f.expected || f.verdict == THE_CHECKER) continue;  // the checker's lines name these
        if (f.failed()) {
            out << f.verdict << ": " << host(f.path) << "\n";
        } else if (f.verdict == NOT_IN_TABLE) {
            out << "Not in the table: " << host(f.path) << "\n";
        } else {
            out << "Not covered by a table: " << host(f.path) << "\n";
        }
    }
    for (const std::string& note : disk.notes) out << "Note: " << note << ".\n";
    if (hashes) {
        if (disk.volume.read) out << label_line(disk.volume);
        if (disk.image_size)
            out << hash_line("image " + dos::host::platform::utf8_of(disk.disk), disk.image_size,
                             std::nullopt, disk.image_hashes);
        if (disk.volume.read) {
            out << (disk.volume.hashes
                        ? hash_line("volume " + dos::host::platform::utf8_of(disk.disk), disk.volume.size,
                                    std::nullopt, disk.volume.hashes)
                        : "volume " + dos::host::platform::utf8_of(disk.disk) + "  cannot be read: " +
                              counted(disk.volume.unreadable_sectors, "sector") + " unreadable\n");
        }
        for (const FileCheck& f : disk.files) out << hash_line(host(f.path), f.size, f.sum, f.hashes);
    }
    if (disk.failed()) out << "FAIL: " << disk.reason << ".\n";
}

std::string both_hashes(const DatRom& x) {
    return "crc32 " + (x.crc32.empty() ? std::string("none") : x.crc32) + " sha1 " +
           (x.sha1.empty() ? std::string("none") : x.sha1);
}

void write_text_dat(const DatCheck& dat, std::ostream& out) {
    out << "== " << dos::host::platform::utf8_of(dat.file) << "\n";
    for (const DatEntryCheck& e : dat.entries) {
        out << e.verdict << ": " << e.name;
        if (e.verdict == DAT_CHANGED && e.found) {
            const DatFound& f = *e.found;
            out << " (the DAT gives size " << json_number(e.expected.size) << " " << both_hashes(e.expected)
                << "; " << (f.what == "image" || f.what == "volume" ? f.what : host(f.what)) << " on "
                << dos::host::platform::utf8_of(f.disk) << " is size " << f.size << " "
                << (f.hashes ? "crc32 " + f.hashes->crc32_text() + " sha1 " + f.hashes->sha1_text()
                             : std::string("unreadable"))
                << ")";
        } else if (e.found && e.verdict != DAT_MISSING) {
            out << " ("
                << (e.found->what == "image" || e.found->what == "volume" ? e.found->what
                                                                          : host(e.found->what))
                << " on " << dos::host::platform::utf8_of(e.found->disk) << ")";
        }
        out << "\n";
    }
    out << (dat.matches() ? "The disks match the DAT.\n" : "The disks do not match the DAT.\n");
}

}  // namespace

void write_text(const VerifyReport& report, bool hashes, std::ostream& out) {
    for (const std::size_t place : report.order) write_text_disk(report.disks[place], place, report, hashes, out);
    if (report.dat) write_text_dat(*report.dat, out);
    const SetCheck& set = report.set;
    for (const std::string& note : set.notes) out << "Note: " << note << ".\n";
    if (set.would_install()) {
        out << "The set is complete and would install: its packed data unpacks to "
            << counted(set.unpacked_size.value_or(0), "byte") << ".\n";
    } else if (!set.complete()) {
        out << "The set is incomplete: " << set.reason << ".\n";
    } else {
        out << "The set would not install: " << set.reason << ".\n";
    }
}

void write_json(const VerifyReport& report, std::ostream& out) {
    out << "{\n  \"error\": null,\n  \"disks\": [";
    for (std::size_t i = 0; i < report.order.size(); ++i) {
        out << (i == 0 ? "\n" : ",\n");
        write_json_disk(report.disks[report.order[i]], report.order[i], report.set, out);
    }
    out << (report.order.empty() ? "],\n" : "\n  ],\n");
    write_json_set(report.set, out);
    out << ",\n";
    write_json_dat(report.dat, out);
    out << "\n}\n";
}

void write_json_error(const std::string& error, std::ostream& out) {
    out << "{\n  \"error\": " << json_host_text(error) << ",\n  \"disks\": [],\n  \"set\": null,\n  \"dat\": null\n}\n";
}

}  // namespace mkdisks
