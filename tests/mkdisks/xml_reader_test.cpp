// The DAT's XML reader: what is well-formed reads as its elements; what is
// not is refused with its line and column, as python's expat refuses it.
#include "tools/mkdisks/xml_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/tool_lookup.h"

namespace mkdisks {
namespace {

// Whether python's own XML parser takes the text as well-formed.
bool python_takes(const std::string& text) {
    kt_test::ProcessRun run;
    run.program = kt_test::find_tool("python3").string();
    run.args = {"-c", "import sys, xml.parsers.expat\n"
                      "p = xml.parsers.expat.ParserCreate()\n"
                      "try:\n"
                      "    p.Parse(sys.stdin.buffer.read(), True)\n"
                      "except xml.parsers.expat.ExpatError:\n"
                      "    sys.exit(1)\n"};
    run.input = text;
    return kt_test::run_process(run).status == 0;
}

TEST(XmlReader, ReadsElementsAttributesTextAndReferences) {
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone='no'?>\r\n"
        "<!-- a comment -->\n"
        "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" \"datafile.dtd\" [\n"
        "  <!ELEMENT datafile (game*)> <!-- ] inside --> <!ATTLIST game name CDATA \"]\">\n"
        "]>\n"
        "<?pi some data?>\n"
        "<datafile>\n"
        "\t<game name='A &amp; B' n\xC3\xA4me = \"&#x3C;&#62;&quot;&apos;&lt;\">x&gt;<![CDATA[<&]]>\xC3\xA9<b/></game >\n"
        "\t<game name=\"tab\there\"/>\n"
        "</datafile>\n<!-- after -->\n";
    if (!kt_test::find_tool("python3").empty()) {
        EXPECT_TRUE(python_takes(text));
    }
    const XmlElement root = read_xml(text);
    EXPECT_EQ(root.name, "datafile");
    ASSERT_EQ(root.children.size(), 2u);
    const XmlElement& game = root.children[0];
    ASSERT_NE(game.attribute("name"), nullptr);
    EXPECT_EQ(*game.attribute("name"), "A & B");
    ASSERT_NE(game.attribute("n\xC3\xA4me"), nullptr);
    EXPECT_EQ(*game.attribute("n\xC3\xA4me"), "<>\"'<");
    EXPECT_EQ(game.text, "x><&\xC3\xA9");
    ASSERT_EQ(game.children.size(), 1u);
    EXPECT_EQ(game.children[0].name, "b");
    EXPECT_EQ(*root.children[1].attribute("name"), "tab here");  // a tab in a value reads as a blank
    EXPECT_EQ(game.attribute("size"), nullptr);
}

TEST(XmlReader, RefusesWhatIsNotWellFormedSayingWhereAndWhy) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t line, column;
        const char* why;  // a part of it
    };
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<a>";
    const Case cases[] = {
        {"no_element", "<?xml version=\"1.0\"?>\n", 2, 1, "no element"},
        {"unclosed", "<a>\n<b>", 2, 4, "never ends"},
        {"mismatched", "<a>\n  </b>", 2, 3, "</b> ends the element a"},
        {"twice", "<a x='1' x='2'/>", 1, 10, "given twice"},
        {"unquoted", "<a x=1/>", 1, 6, "quoted"},
        {"lt_in_value", "<a x='<'/>", 1, 7, "\"<\" in an attribute value"},
        {"no_space", "<a x='1'y='2'/>", 1, 9, "expected a space"},
        {"undefined_entity", "<a>&nbsp;</a>", 1, 4, "&nbsp; is not one XML predefines"},
        {"bare_ampersand", "<a>fish & chips</a>", 1, 9, "\"&\""},
        {"null_reference", "<a>&#0;</a>", 1, 4, "a character XML does not allow"},
        {"dashes_in_comment", "<a><!-- a -- b --></a>", 1, 11, "\"--\" inside a comment"},
        {"text_after", "<a/>x", 1, 5, "text after the root element"},
        {"two_roots", "<a/><b/>", 1, 5, "a second element"},
        {"not_utf8", "<a>\xE9</a>", 1, 4, "not UTF-8"},
        {"control", "<a>\x01</a>", 1, 4, "a character XML does not allow"},
        {"cdata_end_in_text", "<a>]]></a>", 1, 4, "\"]]>\" in text"},
        {"late_declaration", "<a/>\n<?xml version=\"1.0\"?>", 2, 1, "not at the start"},
        {"deep", deep, 1, 772, "nested more than 256 deep"},
    };
    const bool python = !kt_test::find_tool("python3").empty();
    for (const Case& c : cases) {
        try {
            read_xml(c.text);
            ADD_FAILURE() << c.name << ": read";
        } catch (const XmlError& error) {
            EXPECT_EQ(error.line(), c.line) << c.name;
            EXPECT_EQ(error.column(), c.column) << c.name;
            EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << c.name << ": " << error.what();
        }
        // expat nests without limit; every other refusal is its too.
        if (python && std::string(c.name) != "deep") {
            EXPECT_FALSE(python_takes(c.text)) << c.name;
        }
    }
    // Read as ISO-8859-1 elsewhere; refused here rather than misread.
    EXPECT_THROW(read_xml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"), XmlError);
}

}  // namespace
}  // namespace mkdisks
