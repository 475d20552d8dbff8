#include "tools/mkdisks/verify_command.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/mkdisks/json_text.h"
#include "tools/mkdisks/number_text.h"
#include "tools/mkdisks/set_check.h"
#include "tools/mkdisks/verify_disk.h"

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

std::string json_sum(std::optional<std::uint16_t> sum) { return sum ? "\"" + hex4(*sum) + "\"" : "null"; }

std::string json_hashes(const std::optional<FileHashes>& h) {
    if (!h) return "\"crc32\": null, \"sha1\": null";
    return "\"crc32\": \"" + h->crc32_text() + "\", \"sha1\": \"" + h->sha1_text() + "\"";
}

void write_json(const std::vector<DiskCheck>& disks, const SetCheck& set, std::ostream& out) {
    out << "{\n  \"disks\": [";
    for (std::size_t d = 0; d < disks.size(); ++d) {
        const DiskCheck& disk = disks[d];
        out << (d == 0 ? "\n" : ",\n") << "    {\"disk\": " << json_host_text(disk.disk.string())
            << ", \"verdict\": " << json_dos_text(disk.verdict) << ", \"reason\": " << json_or_null(disk.reason, true)
            << ", \"label\": " << json_or_null(disk.label, false) << ",\n     \"image\": ";
        if (disk.image_size) {
            out << "{\"size\": " << *disk.image_size << ", " << json_hashes(disk.image_hashes) << "}";
        } else {
            out << "null";
        }
        out << ",\n     \"files\": [";
        for (std::size_t i = 0; i < disk.files.size(); ++i) {
            const FileCheck& f = disk.files[i];
            out << (i == 0 ? "\n" : ",\n") << "      {\"path\": " << json_dos_text(f.path)
                << ", \"size\": " << (f.size ? std::to_string(*f.size) : "null")
                << ", \"expected\": " << json_sum(f.expected) << ", \"sum\": " << json_sum(f.sum) << ", "
                << json_hashes(f.hashes) << ", \"verdict\": " << json_dos_text(f.verdict) << "}";
        }
        out << (disk.files.empty() ? "]}" : "\n     ]}");
    }
    out << (disks.empty() ? "],\n" : "\n  ],\n");
    out << "  \"set\": {\"verdict\": " << json_dos_text(set.verdict) << ", \"reason\": " << json_or_null(set.reason, true)
        << ", \"unpacked_size\": " << (set.unpacked_size ? std::to_string(*set.unpacked_size) : "null")
        << ", \"damage\": ";
    if (set.damage) {
        out << "{\"disk\": " << json_host_text(set.damage->disk.string())
            << ", \"file\": " << json_dos_text(set.damage->file) << ", \"offset\": " << set.damage->offset << "}";
    } else {
        out << "null";
    }
    out << "}\n}\n";
}

std::string hash_line(const std::string& what, std::optional<std::uint64_t> size,
                      std::optional<std::uint16_t> sum, const std::optional<FileHashes>& h) {
    std::string line = what;
    if (!size || !h) return line + "  cannot be read\n";
    line += "  size " + std::to_string(*size);
    if (sum) line += "  sum " + hex4(*sum);
    return line + "  crc32 " + h->crc32_text() + "  sha1 " + h->sha1_text() + "\n";
}

void write_text(const std::vector<DiskCheck>& disks, const SetCheck& set, bool hashes, std::ostream& out) {
    for (const DiskCheck& disk : disks) {
        if (disks.size() > 1) out << "== " << disk.disk.string() << "\n";
        out << disk.printed;
        if (disk.verdict == DISK_NO_TABLE) out << "No table: " << disk.reason << ".\n";
        for (const FileCheck& f : disk.files) {
            if (f.expected || f.verdict == THE_CHECKER) continue;  // the checker's lines name these
            if (f.failed()) {
                out << f.verdict << ": " << f.path << "\n";
            } else if (f.verdict == NOT_IN_TABLE) {
                out << "Not in the table: " << f.path << "\n";
            } else {
                out << "Not covered by a table: " << f.path << "\n";
            }
        }
        if (hashes) {
            if (disk.image_size)
                out << hash_line("image " + disk.disk.string(), disk.image_size, std::nullopt, disk.image_hashes);
            for (const FileCheck& f : disk.files) out << hash_line(f.path, f.size, f.sum, f.hashes);
        }
        if (disk.failed()) out << "FAIL: " << disk.reason << ".\n";
    }
    if (set.would_install()) {
        out << "The set is complete and would install: its packed data unpacks to "
            << with_commas(*set.unpacked_size) << " bytes.\n";
    } else if (!set.complete()) {
        out << "The set is incomplete: " << set.reason << ".\n";
    } else {
        out << "The set would not install: " << set.reason << ".\n";
    }
}

}  // namespace

int verify_disks(const std::vector<std::filesystem::path>& disks, const VerifyOptions& options,
                 std::ostream& out) {
    std::vector<DiskCheck> checked;
    for (const std::filesystem::path& disk : disks) {
        try {
            checked.push_back(check_disk(disk, set_files_to_keep()));
        } catch (const std::exception& error) {
            // The host failed the tool itself (no scratch folder, say): this
            // disk is a failure with that reason, and the others go on.
            DiskCheck failed;
            failed.disk = disk;
            failed.reason = error.what();
            checked.push_back(std::move(failed));
        }
    }
    const SetCheck set = check_set(checked);
    if (options.json) {
        write_json(checked, set, out);
    } else {
        write_text(checked, set, options.hashes, out);
    }
    const bool disks_ok =
        std::none_of(checked.begin(), checked.end(), [](const DiskCheck& d) { return d.failed(); });
    return disks_ok && set.would_install() ? 0 : 1;
}

}  // namespace mkdisks
