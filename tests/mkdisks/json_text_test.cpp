#include "tools/mkdisks/json_text.h"

#include <gtest/gtest.h>

namespace mkdisks {
namespace {

// Whatever the bytes, the literal is valid JSON: DOS names shown as the PC
// shows them, host paths as UTF-8 with what is not UTF-8 replaced.
TEST(JsonText, EveryByteGivesAValidLiteral) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string dos;
        std::string host;
    };
    const Case cases[] = {
        {"plain", "A:\\KORVAL.0", "\"A:\\\\KORVAL.0\"", "\"A:\\\\KORVAL.0\""},
        {"quote_and_controls", std::string("a\"b\n\x01\x7F\0", 7), "\"a\\\"b\\u000a\\u0001\\u007f\\u0000\"",
         "\"a\\\"b\\u000a\\u0001\\u007f\\u0000\""},
        // 0x82 is e acute and 0xE1 sharp s in code page 437; as UTF-8 they
        // start nothing whole.
        {"high_bytes", "\x82\xE1", "\"\xC3\xA9\xC3\x9F\"", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"utf8_kept_on_the_host", "\xC3\xA9", "\"\xE2\x94\x9C\xE2\x8C\x90\"", "\"\xC3\xA9\""},
        {"overlong_and_surrogate", "\xC0\xAF\xED\xA0\x80", "\"\xE2\x94\x94\xC2\xBB\xCF\x86\xC3\xA1\xC3\x87\"",
         "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"cut_character", "x\xE2\x82", "\"x\xCE\x93\xC3\xA9\"", "\"x\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json_dos_text(c.bytes), c.dos) << c.name;
        EXPECT_EQ(json_host_text(c.bytes), c.host) << c.name;
    }
}

}  // namespace
}  // namespace mkdisks
