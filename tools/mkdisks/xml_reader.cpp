#include "tools/mkdisks/xml_reader.h"

#include <cstdint>

#include "dos/host/platform/utf8.h"

namespace mkdisks {

namespace {

// Deeper than any DAT nests, shallow enough for any stack.
constexpr int MAX_DEPTH = 256;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ASCII as the name rules have it; every character past ASCII is taken as
// a letter, as nearly all of them are.
bool name_start(char c) {
    const auto b = static_cast<std::uint8_t>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || b >= 0x80;
}
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool xml_char(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void append_utf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    XmlElement document() {
        check_characters();
        if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
        if (looking_at("<?xml") && at_ + 5 < text_.size() && (is_space(text_[at_ + 5]) || text_[at_ + 5] == '?')) {
            declaration();
        }
        bool doctype = false;
        for (;;) {
            misc();
            if (looking_at("<!DOCTYPE")) {
                if (doctype) fail("a second document type declaration");
                doctype_declaration();
                doctype = true;
                continue;
            }
            break;
        }
        if (!looking_at("<")) fail(at_ == text_.size() ? "the document has no element" : "text before the first element");
        XmlElement root = element(0);
        misc();
        if (at_ != text_.size()) fail(looking_at("<") && !looking_at("<!") && !looking_at("<?")
                                          ? "a second element after the root element"
                                          : "text after the root element");
        return root;
    }

  private:
    [[noreturn]] void fail(const std::string& why) const { fail_at(at_, why); }
    [[noreturn]] void fail_at(std::size_t at, const std::string& why) const {
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < at && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<std::uint8_t>(text_[i]) & 0xC0) != 0x80) {
                ++column;
            }
        }
        throw XmlError(line, column, why);
    }

    // Every byte UTF-8 and every character one XML allows, once, up front.
    void check_characters() const {
        std::string_view rest = text_;
        while (!rest.empty()) {
            const std::size_t at = text_.size() - rest.size();
            const dos::host::platform::Utf8Character c = dos::host::platform::utf8_character(rest);
            if (c.length == 0) fail_at(at, "a byte that is not UTF-8");
            if (!xml_char(c.code)) fail_at(at, "a character XML does not allow");
            rest.remove_prefix(c.length);
        }
    }

    [[nodiscard]] bool looking_at(std::string_view s) const { return text_.substr(at_).starts_with(s); }
    [[nodiscard]] bool at_end() const { return at_ >= text_.size(); }
    [[nodiscard]] char peek() const { return at_end() ? '\0' : text_[at_]; }

    void expect(std::string_view s) {
        if (!looking_at(s)) fail("expected \"" + std::string(s) + "\"");
        at_ += s.size();
    }

    bool spaces() {
        const std::size_t from = at_;
        while (!at_end() && is_space(text_[at_])) ++at_;
        return at_ > from;
    }

    std::string name() {
        if (at_end() || !name_start(text_[at_])) fail("expected a name");
        const std::size_t from = at_;
        while (!at_end() && name_char(text_[at_])) ++at_;
        return std::string(text_.substr(from, at_ - from));
    }

    // Whitespace, comments and processing instructions.
    void misc() {
        for (;;) {
            spaces();
            if (looking_at("<!--")) {
                comment();
            } else if (looking_at("<?")) {
                instruction();
            } else {
                return;
            }
        }
    }

    void comment() {
        const std::size_t start = at_;
        at_ += 4;
        const std::size_t end = text_.find("--", at_);
        if (end == std::string_view::npos) fail_at(start, "a comment that never ends");
        if (!text_.substr(end).starts_with("-->")) fail_at(end, "\"--\" inside a comment");
        at_ = end + 3;
    }

    void instruction() {
        const std::size_t start = at_;
        at_ += 2;
        const std::string target = name();
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
            fail_at(start, "an XML declaration that is not at the start of the document");
        const std::size_t end = text_.find("?>", at_);
        if (end == std::string_view::npos) fail_at(start, "a processing instruction that never ends");
        if (end > at_ && !is_space(text_[at_])) fail("expected a space after the target");
        at_ = end + 2;
    }

    std::string quoted_literal() {
        const char quote = peek();
        if (quote != '"' && quote != '\'') fail("expected a quoted value");
        const std::size_t end = text_.find(quote, at_ + 1);
        if (end == std::string_view::npos) fail("a quoted value that never ends");
        std::string value(text_.substr(at_ + 1, end - at_ - 1));
        at_ = end + 1;
        return value;
    }

    void declaration() {
        at_ += 5;
        bool first = true;
        for (;;) {
            const bool space = spaces();
            if (looking_at("?>")) break;
            if (!space) fail("expected a space");
            const std::string key = name();
            spaces();
            expect("=");
            spaces();
            const std::string value = quoted_literal();
            if (first && key != "version") fail("the XML declaration must give its version first");
            if (key == "version" && !value.starts_with("1.")) fail("XML version " + value + " is not XML 1");
            if (key == "encoding") {
                std::string upper = value;
                for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
                if (upper != "UTF-8" && upper != "UTF8" && upper != "US-ASCII")
                    fail("encoding " + value + ": only UTF-8 is read");
            } else if (key == "standalone") {
                if (value != "yes" && value != "no") fail("standalone must be yes or no");
            } else if (key != "version") {
                fail("the XML declaration has no " + key);
            }
            first = false;
        }
        if (first) fail("the XML declaration gives no version");
        at_ += 2;
    }

    void doctype_declaration() {
        const std::size_t start = at_;
        at_ += 9;
        if (!spaces()) fail("expected a space");
        name();
        spaces();
        if (looking_at("SYSTEM") || looking_at("PUBLIC")) {
            const bool public_id = looking_at("PUBLIC");
            at_ += 6;
            if (!spaces()) fail("expected a space");
            quoted_literal();
            if (public_id) {
                if (!spaces()) fail("expected a space");
                quoted_literal();
            }
            spaces();
        }
        if (peek() == '[') {
            // The internal subset, skipped: its declarations, quoted text and
            // comments, up to its closing bracket.
            ++at_;
            while (!at_end() && peek() != ']') {
                if (looking_at("<!--")) {
                    comment();
                } else if (peek() == '"' || peek() == '\'') {
                    quoted_literal();
                } else {
                    ++at_;
                }
            }
            if (at_end()) fail_at(start, "a document type declaration that never ends");
            ++at_;
            spaces();
        }
        if (peek() != '>') fail("expected \">\" to end the document type declaration");
        ++at_;
    }

    // After the "&": the character or predefined entity it stands for.
    void reference(std::string& out) {
        const std::size_t start = at_;
        ++at_;
        const std::size_t end = text_.find(';', at_);
        if (end == std::string_view::npos || end - at_ > 12) fail_at(start, "\"&\" that starts no reference");
        const std::string_view ref = text_.substr(at_, end - at_);
        at_ = end + 1;
        static constexpr std::pair<std::string_view, char> PREDEFINED[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        for (const auto& [entity, c] : PREDEFINED) {
            if (ref == entity) {
                out += c;
                return;
            }
        }
        if (!ref.starts_with('#')) fail_at(start, "the entity &" + std::string(ref) + "; is not one XML predefines");
        const bool hex = ref.size() > 1 && ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        std::uint32_t c = 0;
        for (const char d : digits) {
            std::uint32_t v = 0;
            if (d >= '0' && d <= '9') {
                v = static_cast<std::uint32_t>(d - '0');
            } else if (hex && ((d | 0x20) >= 'a' && (d | 0x20) <= 'f')) {
                v = static_cast<std::uint32_t>((d | 0x20) - 'a' + 10);
            } else {
                fail_at(start, "a character reference with a bad digit");
            }
            c = c * (hex ? 16 : 10) + v;
            if (c > 0x10FFFF) break;
        }
        if (digits.empty() || !xml_char(c)) fail_at(start, "a reference to a character XML does not allow");
        append_utf8(c, out);
    }

    void attribute_value(std::string& out) {
        const char quote = peek();
        if (quote != '"' && quote != '\'') fail("expected a quoted attribute value");
        ++at_;
        for (;;) {
            if (at_end()) fail("an attribute value that never ends");
            const char c = text_[at_];
            if (c == quote) break;
            if (c == '<') fail("\"<\" in an attribute value");
            if (c == '&') {
                reference(out);
                continue;
            }
            // Line ends and tabs in a value read as blanks.
            out += is_space(c) ? ' ' : c;
            ++at_;
        }
        ++at_;
    }

    XmlElement element(int depth) {
        if (depth > MAX_DEPTH) fail("elements nested more than " + std::to_string(MAX_DEPTH) + " deep");
        XmlElement e;
        ++at_;
        e.name = name();
        for (;;) {
            const bool space = spaces();
            if (looking_at("/>")) {
                at_ += 2;
                return e;
            }
            if (peek() == '>') {
                ++at_;
                break;
            }
            if (!space) fail(at_end() ? "a tag that never ends" : "expected a space, \">\" or \"/>\"");
            const std::size_t key_at = at_;
            std::string key = name();
            if (e.attribute(key) != nullptr) fail_at(key_at, "the attribute " + key + " given twice");
            spaces();
            expect("=");
            spaces();
            std::string value;
            attribute_value(value);
            e.attributes.emplace_back(std::move(key), std::move(value));
        }
        content(e, depth);
        return e;
    }

    void content(XmlElement& e, int depth) {
        for (;;) {
            if (at_end()) fail("the element " + e.name + " never ends");
            if (looking_at("</")) {
                const std::size_t close_at = at_;
                at_ += 2;
                const std::string closing = name();
                if (closing != e.name) fail_at(close_at, "</" + closing + "> ends the element " + e.name);
                spaces();
                expect(">");
                return;
            }
            if (looking_at("<!--")) {
                comment();
            } else if (looking_at("<![CDATA[")) {
                const std::size_t start = at_;
                at_ += 9;
                const std::size_t end = text_.find("]]>", at_);
                if (end == std::string_view::npos) fail_at(start, "a CDATA section that never ends");
                e.text.append(text_.substr(at_, end - at_));
                at_ = end + 3;
            } else if (looking_at("<?")) {
                instruction();
            } else if (looking_at("<!")) {
                fail("a declaration inside an element");
            } else if (peek() == '<') {
                e.children.push_back(element(depth + 1));
            } else if (peek() == '&') {
                reference(e.text);
            } else {
                if (looking_at("]]>")) fail("\"]]>\" in text");
                e.text += text_[at_++];
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

const std::string* XmlElement::attribute(std::string_view key) const {
    for (const auto& [k, v] : attributes) {
        if (k == key) return &v;
    }
    return nullptr;
}

XmlElement read_xml(std::string_view text) { return Reader(text).document(); }

}  // namespace mkdisks
