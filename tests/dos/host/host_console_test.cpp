#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "dos/host/terminal/console_out.h"
#include "dos/host/terminal/cp437.h"
#include "dos/host/host_machine.h"
#include "tests/dos/host/host_test_support.h"
#include "tests/support/pseudo_terminal.h"

namespace dos {
namespace {

using kt_test::bytes_of;

// A pseudo-terminal whose far end passes bytes unchanged, so the test sees
// exactly what the machine sent.
using Pty = kt_test::PseudoTerminal;

TEST(HostConsole, ShowsCodePage437AsItsGlyphs) {
    struct Case {
        std::uint8_t byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0xC4, "─"},      {0xCD, "═"}, {0xBA, "║"}, {0xC9, "╔"}, {0xBB, "╗"}, {0xC8, "╚"},
        {0xBC, "╝"},      {0xFE, "■"}, {0xB3, "│"}, {0xDB, "█"}, {0x82, "é"}, {0xE1, "ß"},
        {0xFF, "\u00A0"}, {0x01, "☺"}, {0x1B, "←"}, {0x7F, "⌂"}, {'A', "A"},  {0x00, " "},
    };
    for (const Case& c : cases) {
        std::string out;
        host::append_cp437_utf8(c.byte, out);
        EXPECT_EQ(out, c.utf8) << int{c.byte};
    }
    // Every byte has a glyph of its own.
    for (int b = 0; b < 256; ++b) EXPECT_NE(host::cp437_glyph(static_cast<std::uint8_t>(b)), U'\0') << b;
}

TEST(HostConsole, KeepsThePcScreenOnATerminal) {
    Pty pty;
    ASSERT_GE(pty.program_side(), 0);
    testing::ScratchFolder temp;
    HostMachine m(DriveMap{{'C', temp.path()}}, temp.path(), temp / "prog", {},
                  {pty.program_side(), pty.program_side()});

    // The banner's top row: 80 columns, then the cursor is on the next row.
    const std::string top = "\r\n\xC9" + std::string(78, '\xCD') + "\xBB";
    ASSERT_EQ(m.write(HANDLE_STDOUT, bytes_of(top)).value, top.size());
    std::string expected = "\r\n╔";
    for (int i = 0; i < 78; ++i) expected += "═";
    expected += "╗\r\n";
    EXPECT_EQ(pty.drain(), expected);

    // 80 rule characters and a line end leave a blank row, as on a PC.
    const std::string rule = std::string(80, '\xC4') + "\r\n";
    m.write(HANDLE_STDOUT, bytes_of(rule));
    std::string rule_shown;
    for (int i = 0; i < 80; ++i) rule_shown += "─";
    EXPECT_EQ(pty.drain(), rule_shown + "\r\n\r\n");

    // The column carries across writes; backspace, bell and CR act as on
    // the PC; a line feed moves down and keeps the column.
    m.write(HANDLE_STDOUT, bytes_of(std::string(79, 'x')));
    m.write(HANDLE_STDOUT, bytes_of("yz\b\b\a\rab\ncd"));
    EXPECT_EQ(pty.drain(), std::string(79, 'x') + "y\r\nz\b\a\rab\n\x1b[3Gcd");
}

TEST(HostConsole, PassesBytesUnchangedWhenRedirected) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    testing::ScratchFolder temp;
    {
        HostMachine m(DriveMap{{'C', temp.path()}}, temp.path(), temp / "prog", {}, {0, out[1]});
        std::string all;
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
        all += std::string(100, '\xC4');
        ASSERT_EQ(m.write(HANDLE_STDOUT, bytes_of(all)).value, all.size());
        ::close(out[1]);
        EXPECT_EQ(testing::read_to_end(out[0]), all);
    }
    ::close(out[0]);
}

TEST(HostConsole, TabsAdvanceToTheNextEighthColumn) {
    // Not a terminal: translate alone is checked.
    EXPECT_EQ(host::ConsoleOut(-1).translate(bytes_of("ab\tc")), "ab      c");
    host::ConsoleOut near_the_end(-1);
    EXPECT_EQ(near_the_end.translate(bytes_of(std::string(77, '.') + "\tx")),
              std::string(77, '.') + "   \r\nx");
}

}  // namespace
}  // namespace dos
