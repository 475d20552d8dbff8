#include "tools/mkdisks/dat_reader.h"

#include <fstream>
#include <iterator>

#include "dos/host/platform/utf8_path.h"
#include "tools/exit_status.h"
#include "tools/mkdisks/error.h"
#include "tools/mkdisks/xml_reader.h"

namespace mkdisks {

namespace {

// Status 2, as for a command line that cannot be followed: the DAT is what
// the command was given to hold the disks against.
[[noreturn]] void refuse(const std::filesystem::path& file, const std::string& why) {
    throw Error(dos::host::platform::utf8_of(file) + " " + why + ".", tools::EXIT_USAGE);
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
}

bool hex_digits(const std::string& text, std::size_t count) {
    if (text.size() != count) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

DatRom rom_of(const XmlElement& e, const std::filesystem::path& file) {
    DatRom rom;
    const std::string* name = e.attribute("name");
    if (name == nullptr || name->empty()) refuse(file, "is no DAT: a <rom> has no name");
    rom.name = *name;
    if (const std::string* size = e.attribute("size")) {
        if (size->empty() || size->size() > 19 || size->find_first_not_of("0123456789") != std::string::npos)
            refuse(file, "is no DAT: the size of " + rom.name + " is no number of bytes");
        rom.size = std::stoull(*size);
    }
    if (const std::string* crc = e.attribute("crc")) {
        rom.crc32 = lower(*crc);
        if (!hex_digits(rom.crc32, 8)) refuse(file, "is no DAT: the crc of " + rom.name + " is not 8 hexadecimal digits");
    }
    if (const std::string* sha1 = e.attribute("sha1")) {
        rom.sha1 = lower(*sha1);
        if (!hex_digits(rom.sha1, 40))
            refuse(file, "is no DAT: the sha1 of " + rom.name + " is not 40 hexadecimal digits");
    }
    return rom;
}

}  // namespace

Dat read_dat(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in || std::filesystem::is_directory(file)) refuse(file, "cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) refuse(file, "cannot be read");
    XmlElement root;
    try {
        root = read_xml(text);
    } catch (const XmlError& error) {
        refuse(file, "is not well-formed XML: line " + std::to_string(error.line()) + ", column " +
                         std::to_string(error.column()) + ": " + error.what());
    }
    if (root.name != "datafile") refuse(file, "is no DAT: its root element is <" + root.name + ">, not <datafile>");
    Dat dat;
    for (const XmlElement& part : root.children) {
        if (part.name == "header") {
            for (const XmlElement& field : part.children) {
                if (field.name == "name") dat.name = field.text;
            }
        }
        // Machines and software lists hold their roms as games do.
        if (part.name != "game" && part.name != "machine") continue;
        for (const XmlElement& rom : part.children) {
            if (rom.name == "rom") dat.roms.push_back(rom_of(rom, file));
        }
    }
    if (dat.roms.empty()) refuse(file, "is no DAT of a set: it lists no <rom>");
    return dat;
}

}  // namespace mkdisks
