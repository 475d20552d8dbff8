// A small strict reader of XML 1.0 documents in UTF-8: the elements with
// their attributes and text, or where and why the text is not well-formed.
// What DAT files use and what makes a file not XML is checked: one root
// element, tags that match, quoted attributes given once, references to
// the five predefined entities and to characters, comments, processing
// instructions, CDATA sections, a document type declaration (skipped), and
// characters XML allows. Entities a DTD declares are not expanded: a
// reference to one is refused.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mkdisks {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in the order written
    std::vector<XmlElement> children;
    std::string text;  // the character data directly inside, references replaced

    // The attribute's value, or nullptr.
    [[nodiscard]] const std::string* attribute(std::string_view key) const;

    bool operator==(const XmlElement&) const = default;
};

class XmlError : public std::runtime_error {
  public:
    XmlError(std::size_t line, std::size_t column, const std::string& what)
        : std::runtime_error(what), line_(line), column_(column) {}
    [[nodiscard]] std::size_t line() const { return line_; }
    [[nodiscard]] std::size_t column() const { return column_; }

  private:
    std::size_t line_;
    std::size_t column_;
};

// The root element; throws XmlError.
XmlElement read_xml(std::string_view text);

}  // namespace mkdisks
