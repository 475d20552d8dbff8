#include "tools/mkdisks/dat_file.h"

#include <set>

#include "dos/host/platform/utf8_path.h"
#include "tools/mkdisks/dat_check.h"
#include "tools/mkdisks/error.h"
#include "tools/mkdisks/host_text.h"
#include "tools/mkdisks/number_text.h"
#include "tools/mkdisks/set_check.h"

namespace mkdisks {

namespace {

constexpr std::string_view GAME = "Korval Thrane";

std::string rom(const std::string& name, std::uint64_t size, const FileHashes& h) {
    return "\t\t<rom name=\"" + xml_escaped(name) + "\" size=\"" + std::to_string(size) + "\" crc=\"" +
           h.crc32_text() + "\" sha1=\"" + h.sha1_text() + "\"/>\n";
}

// What keeps a disk out of a DAT, in plain words; empty when nothing does.
std::string unreadable(const DiskCheck& disk) {
    if (disk.files.empty() && !disk.reason.empty())
        return dos::host::platform::utf8_of(disk.disk) + ": " + disk.reason;
    std::vector<std::string> what;
    for (const FileCheck& f : disk.files) {
        if (!f.hashes) what.push_back(dos_name_text(f.path));
    }
    if (disk.image_size && !disk.image_hashes) what.emplace_back("the image file");
    if (disk.volume.read && !disk.volume.hashes) what.push_back(counted(disk.volume.unreadable_sectors, "sector") + " of its volume");
    if (what.empty()) return {};
    std::string text = dos::host::platform::utf8_of(disk.disk) + ": ";
    for (std::size_t i = 0; i < what.size(); ++i) text += (i == 0 ? "" : ", ") + what[i];
    return text + " cannot be read";
}

}  // namespace

std::string xml_escaped(std::string_view utf8) {
    std::string out;
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\t':
            case '\n':
            case '\r':
                // As references, which an attribute value keeps as they are.
                out += "&#" + std::to_string(static_cast<int>(c)) + ";";
                break;
            default:
                // XML 1.0 has no form at all for the other control characters.
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\xEF\xBF\xBD";
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string dat_text(const std::vector<DiskCheck>& disks, const std::vector<std::size_t>& order,
                     std::string_view version) {
    std::string problems;
    for (const std::size_t place : order) {
        const std::string why = unreadable(disks[place]);
        if (!why.empty()) problems += (problems.empty() ? "" : "; ") + why;
    }
    if (!problems.empty()) throw Error("cannot write a DAT: " + problems + ".");

    std::string roms;
    std::set<std::string> names;
    const auto add = [&](std::string name, std::size_t number, std::uint64_t size, const FileHashes& h) {
        // An image file named as a volume entry already is takes its disk's name first.
        if (!names.insert(name).second) {
            name = "disk" + std::to_string(number) + " " + name;
            names.insert(name);
        }
        roms += rom(name, size, h);
    };
    for (std::size_t n = 0; n < order.size(); ++n) {
        const DiskCheck& disk = disks[order[n]];
        for (const FileCheck& f : disk.files) add(dat_file_name(n + 1, f.path), n + 1, *f.size, *f.hashes);
        if (disk.volume.read) add(dat_volume_name(n + 1), n + 1, disk.volume.size, *disk.volume.hashes);
        const bool raw = disk.volume.read && disk.image_size == disk.volume.size &&
                         disk.image_hashes->sha1 == disk.volume.hashes->sha1;
        if (disk.image_size && !raw) add(dat_image_name(disk.disk), n + 1, *disk.image_size, *disk.image_hashes);
    }
    const std::string count = std::to_string(order.size());
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
           "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
           "<datafile>\n"
           "\t<header>\n"
           "\t\t<name>" + std::string(GAME) + "</name>\n"
           "\t\t<description>" + std::string(GAME) + " distribution set, " + count +
           (order.size() == 1 ? " disk" : " disks") + "</description>\n"
           "\t\t<version>" + xml_escaped(version) + "</version>\n"
           "\t\t<author>mkdisks</author>\n"
           "\t</header>\n"
           "\t<game name=\"" + std::string(GAME) + "\">\n"
           "\t\t<description>" + std::string(GAME) + "</description>\n" +
           roms +
           "\t</game>\n"
           "</datafile>\n";
}

std::string dat_of_disks(const std::vector<std::filesystem::path>& paths, std::string_view version) {
    std::vector<DiskCheck> disks;
    for (const std::filesystem::path& path : paths) disks.push_back(check_disk(path));
    const SetCheck set = find_set(disks);
    return dat_text(disks, report_order(set, disks.size()), version);
}

}  // namespace mkdisks
