// The XML reader mkdisks reads DATs with, over any bytes: it reads them or
// refuses them with a place inside the text, never more; and what it reads,
// written again as mkdisks writes XML, reads back to the same elements.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/mkdisks/dat_file.h"
#include "tools/mkdisks/xml_reader.h"

namespace {

// The element written again, as the reader gives it back.
std::string written(const mkdisks::XmlElement& e) {
    std::string text = "<" + e.name;
    for (const auto& [key, value] : e.attributes) text += " " + key + "=\"" + mkdisks::xml_escaped(value) + "\"";
    text += ">" + mkdisks::xml_escaped(e.text);
    for (const mkdisks::XmlElement& child : e.children) text += written(child);
    return text + "</" + e.name + ">";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    mkdisks::XmlElement root;
    try {
        root = mkdisks::read_xml(text);
    } catch (const mkdisks::XmlError& error) {
        std::size_t lines = 1;
        for (const char c : text) lines += c == '\n' ? 1 : 0;
        if (error.line() < 1 || error.line() > lines || error.column() < 1 || error.column() > size + 1) std::abort();
        return 0;
    }
    try {
        if (root != mkdisks::read_xml(written(root))) std::abort();
    } catch (const mkdisks::XmlError&) {
        std::abort();
    }
    return 0;
}
