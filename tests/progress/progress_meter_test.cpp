#include "tools/progress/progress_meter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "tests/support/pseudo_terminal.h"

namespace progress {
namespace {

using namespace std::chrono_literals;
using kt_test::blank;
using kt_test::PseudoTerminal;
using kt_test::screen_line;

// Draws at every update, so that what is drawn does not depend on timing.
MeterOptions at_every_update(int fd) {
    MeterOptions options;
    options.fd = fd;
    options.min_total = 0;
    options.first_draw_after = 0ms;
    options.redraw_every = 0ms;
    return options;
}

// The lines drawn one after another: the texts between carriage returns.
std::vector<std::string> drawn_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = bytes.find('\r'); at != std::string::npos; at = bytes.find('\r', start)) {
        if (at > start) lines.push_back(bytes.substr(start, at - start));
        start = at + 1;
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

TEST(Meter, OnATerminalRedrawsOneLineInPlaceAndErasesItAtTheEnd) {
    PseudoTerminal tty;
    ASSERT_TRUE(tty.ok());
    {
        Meter meter("packing", 4 << 20, at_every_update(tty.program_side()));
        meter.update(1 << 20);
        std::string shown = tty.drain();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), '\r');
        EXPECT_TRUE(screen_line(shown).starts_with("packing 1.0 MiB of 4.0 MiB (25%)")) << screen_line(shown);
        meter.add(2 << 20);
        meter.update(1 << 20);  // behind what was done: changes nothing
        shown += tty.drain();
        EXPECT_TRUE(screen_line(shown).starts_with("packing 3.0 MiB of 4.0 MiB (75%)")) << screen_line(shown);
        EXPECT_EQ(shown.find('\n'), std::string::npos);

        meter.finish();
        shown += tty.drain();
        EXPECT_TRUE(blank(screen_line(shown))) << screen_line(shown);
        meter.update(4 << 20);
        EXPECT_EQ(tty.drain(), "") << "drawn after finish";
    }
    EXPECT_EQ(tty.drain(), "") << "erased twice";
}

TEST(Meter, EndingWithoutFinishErasesTheLineToo) {
    PseudoTerminal tty;
    ASSERT_TRUE(tty.ok());
    {
        Meter meter("unpacking", 100, at_every_update(tty.program_side()));
        meter.update(50);
    }
    const std::string shown = tty.drain();
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(blank(screen_line(shown))) << screen_line(shown);
}

TEST(Meter, KeepsTheLineShorterThanANarrowTerminal) {
    PseudoTerminal tty(20);
    ASSERT_TRUE(tty.ok());
    Meter meter("packing", std::uint64_t{900} << 30, at_every_update(tty.program_side()));
    meter.update(std::uint64_t{123} << 30);
    meter.finish();
    const std::string shown = tty.drain();
    ASSERT_FALSE(shown.empty());
    for (const std::string& line : drawn_lines(shown)) EXPECT_LE(line.size(), 19u) << line;
}

TEST(Meter, WritesNothingWhenRedirectedOrTheWorkIsSmallOrQuick) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    {
        Meter meter("packing", 1 << 30, at_every_update(pipe_fds[1]));
        meter.update(1 << 29);
    }
    ::close(pipe_fds[1]);
    char byte;
    EXPECT_EQ(::read(pipe_fds[0], &byte, 1), 0) << "wrote into a pipe";
    ::close(pipe_fds[0]);

    PseudoTerminal tty;
    ASSERT_TRUE(tty.ok());
    MeterOptions small = at_every_update(tty.program_side());
    small.min_total = 1 << 20;
    {
        Meter meter("packing", (1 << 20) - 1, small);
        meter.update(1000);
    }
    MeterOptions quick = at_every_update(tty.program_side());
    quick.first_draw_after = 1h;
    {
        Meter meter("packing", 1 << 30, quick);
        meter.update(1 << 29);
    }
    EXPECT_EQ(tty.drain(), "");
}

TEST(Meter, ThreadsUpdatingAtOnceNeverMixTheirLines) {
    PseudoTerminal tty;
    ASSERT_TRUE(tty.ok());
    constexpr int THREADS = 4;
    constexpr int STEPS = 2000;
    std::string shown;
    {
        Meter meter("packing", THREADS * STEPS, at_every_update(tty.program_side()));
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([&meter] {
                for (int i = 0; i < STEPS; ++i) meter.add(1);
            });
        }
        // Read while they draw: a full terminal would hold them up.
        std::thread reader([&] {
            for (int i = 0; i < 10; ++i) shown += tty.drain();
        });
        for (std::thread& t : threads) t.join();
        reader.join();
        meter.finish();
    }
    shown += tty.drain();
    for (const std::string& line : drawn_lines(shown)) {
        EXPECT_TRUE(line.starts_with("packing ") || blank(line)) << line;
    }
    EXPECT_TRUE(blank(screen_line(shown))) << screen_line(shown);
}

}  // namespace
}  // namespace progress
