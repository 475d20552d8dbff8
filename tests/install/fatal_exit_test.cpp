/*
 * Drives fatal_exit on simulated machines and checks the exit code, the console writes and the
 * video mode sets it causes. The fixture supplies the data area and layout, and each test builds
 * its own Context around them so that another machine can be put in. The exit code and the mode to
 * restore are read from that data area, so a test sets them before the call. The run ends with a
 * thrown dos::ProgramEnd, which exit_code_of turns into a number.
 */
#include "install/fatal_exit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/install/dialogue.h"
#include "tests/install/install_fixture.h"

namespace install {
namespace {

using testing::exit_code_of;
using testing::InstallTest;

// Passes every service to a SimMachine and notes mode sets and console
// writes in the order they happen.
class OrderLog final : public dos::Machine {
  public:
    explicit OrderLog(dos::SimMachine& sim) : sim_(sim) {}
    std::vector<std::string> events;

    std::uint8_t read_char_no_echo() override { return sim_.read_char_no_echo(); }
    std::uint8_t select_disk(std::uint8_t d) override { return sim_.select_disk(d); }
    std::uint8_t current_disk() override { return sim_.current_disk(); }
    std::uint16_t dos_version() override { return sim_.dos_version(); }
    dos::FreeSpace free_space(std::uint8_t d) override { return sim_.free_space(d); }
    dos::Result make_dir(const char* p) override { return sim_.make_dir(p); }
    dos::Result change_dir(const char* p) override { return sim_.change_dir(p); }
    dos::Result create(const char* p, std::uint8_t a) override { return sim_.create(p, a); }
    dos::Result open(const char* p, std::uint8_t m) override { return sim_.open(p, m); }
    dos::Result close(std::uint16_t h) override { return sim_.close(h); }
    dos::Result read(std::uint16_t h, std::span<std::uint8_t> b) override { return sim_.read(h, b); }
    // Writes to handles other than standard output pass through without an event, so the log shows
    // what reaches the console and not file traffic.
    dos::Result write(std::uint16_t h, std::span<const std::uint8_t> b) override {
        if (h == dos::HANDLE_STDOUT) events.push_back("write");
        return sim_.write(h, b);
    }
    dos::SeekResult seek(std::uint16_t h, std::uint8_t o, std::int32_t off) override {
        return sim_.seek(h, o, off);
    }
    dos::Result create_unique(std::span<char> p, std::uint8_t a) override { return sim_.create_unique(p, a); }
    dos::Result delete_file(const char* p) override { return sim_.delete_file(p); }
    dos::Result rename(const char* a, const char* b) override { return sim_.rename(a, b); }
    dos::Result current_dir(std::uint8_t d, std::span<char, 64> p) override { return sim_.current_dir(d, p); }
    dos::Result find_first(const char* p, std::uint8_t a, dos::FindData& f) override {
        return sim_.find_first(p, a, f);
    }
    dos::Result find_next(dos::FindData& f) override { return sim_.find_next(f); }
    // The event has to be noted first: the simulated terminate leaves by an exception, so a line
    // after it would not run.
    [[noreturn]] void terminate(std::uint8_t code) override {
        events.push_back("end");
        sim_.terminate(code);
    }
    std::span<const std::uint8_t> environment_block() override { return sim_.environment_block(); }
    std::span<const std::uint8_t> command_tail() override { return sim_.command_tail(); }
    std::uint8_t get_video_mode() override { return sim_.get_video_mode(); }
    void set_video_mode(std::uint8_t mode) override {
        events.push_back("mode " + std::to_string(mode));
        sim_.set_video_mode(mode);
    }
    void read_dac_block(std::uint8_t f, std::uint16_t c, std::span<std::uint8_t> b) override {
        sim_.read_dac_block(f, c, b);
    }
    std::uint16_t flags_round_trip(std::uint16_t v) override { return sim_.flags_round_trip(v); }

  private:
    // Borrowed, not owned: the SimMachine must outlive the log.
    dos::SimMachine& sim_;
};

using FatalExitTest = InstallTest;

// Code 2 gives three writes, the frame's start, the message and the frame's end; 0, 1 and 3 give
// the bare message.
TEST_F(FatalExitTest, OnlyCodeTwoIsFramed) {
    constexpr Ref MESSAGE = 0x9000;
    put_text(MESSAGE, "last words");
    struct Case {
        std::uint8_t code;
        std::vector<std::string> writes;
    };
    for (const Case& c :
         {Case{0, {"last words"}}, Case{1, {"last words"}},
          Case{2, {dialogue::FRAME_START, "last words", dialogue::FRAME_END}}, Case{3, {"last words"}}}) {
        // Console writes pile up in a machine, so each case gets a new one. The data area is
        // shared between the cases, which is why the exit code is set again every time round.
        dos::SimMachine fresh;
        Context local{fresh, data, layout, buffers, unpacker};
        data.set_byte(layout.exit_code, c.code);
        EXPECT_EQ(exit_code_of([&] { fatal_exit(local, MESSAGE); }), c.code);
        EXPECT_EQ(fresh.console_writes(), c.writes) << int{c.code};
        EXPECT_TRUE(fresh.video_mode_sets().empty());
    }
}

// A mode set normally clears the screen, so a message printed before it would be lost. Mode 0x13
// is logged in decimal as "mode 19"; the three writes are the frame's start, the message and the
// frame's end, because enter_file_stage sets the exit code to 2.
TEST_F(FatalExitTest, VideoModeIsRestoredBeforeAnythingIsPrinted) {
    OrderLog log(machine);
    Context logged{log, data, layout, buffers, unpacker};
    enter_file_stage();
    data.set_byte(layout.saved_video_mode, 0x13);
    data.set_byte(layout.mode_changed, FLAG_TRUE);
    EXPECT_EQ(exit_code_of([&] { fatal_exit(logged, layout.msg_needs_vga); }), 2);
    EXPECT_EQ(log.events, (std::vector<std::string>{"mode 19", "write", "write", "write", "end"}));
}

}  // namespace
}  // namespace install
