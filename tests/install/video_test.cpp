/*
 * Checks that the installer switches to text mode 2 only when needed and puts the starting mode
 * back, both on request and at a fatal end. The mode must be saved before it is set, or 2 would be
 * taken for the starting mode.
 */
#include "install/video.h"

#include <gtest/gtest.h>

#include <vector>

#include "install/fatal_exit.h"
#include "tests/install/install_fixture.h"

namespace install {
namespace {

using testing::exit_code_of;
using testing::InstallTest;

using VideoTest = InstallTest;

TEST_F(VideoTest, OnlyAModeOtherThanEightyColumnTextIsSwitchedAndPutBack) {
    struct Case {
        std::uint8_t start;
        std::vector<std::uint8_t> sets;
    };
    // 0x83 differs from 3 only in its top bit, yet it is switched and comes back as 0x83, so the
    // whole byte is compared and kept.
    for (const Case& c :
         {Case{2, {}}, Case{3, {}}, Case{7, {2, 7}}, Case{0x13, {2, 0x13}}, Case{0x83, {2, 0x83}}}) {
        dos::SimMachine sim;
        sim.set_initial_video_mode(c.start);
        auto fresh = std::make_unique<DataArea>();
        const Layout l = lay_out(*fresh);
        Context local{sim, *fresh, l, buffers, unpacker};
        save_video_mode(local);
        set_text_mode(local);
        const std::uint8_t during = sim.video_mode();
        EXPECT_EQ(during, c.sets.empty() ? c.start : 2) << int{c.start};
        restore_video_mode(local);
        EXPECT_EQ(sim.video_mode_sets(), c.sets) << int{c.start};
        EXPECT_EQ(sim.video_mode(), c.start) << int{c.start};
    }
}

TEST_F(VideoTest, FatalEndPutsTheStartingModeBack) {
    machine.set_initial_video_mode(7);
    save_video_mode(ctx);
    set_text_mode(ctx);
    enter_file_stage();
    // No call to restore_video_mode here: fatal_exit has to do it itself.
    EXPECT_EQ(exit_code_of([&] { fatal_exit(ctx, layout.msg_cant_open); }), 2);
    EXPECT_EQ(machine.video_mode(), 7);
    EXPECT_EQ(machine.video_mode_sets(), (std::vector<std::uint8_t>{2, 7}));
}

}  // namespace
}  // namespace install
