/*
 * Runs the processor, DOS and VGA checks in the installer's order against different simulated
 * machines. The first check that fails prints its message and ends the run with code 1, so later
 * ones never run. The count of DAC reads shows this, since only the VGA check makes one.
 */
#include "install/system_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/install/dialogue.h"
#include "tests/install/install_fixture.h"

namespace install {
namespace {

using dos::Adapter;
using dos::Cpu;
using testing::exit_code_of;
using testing::InstallTest;

using SystemChecksTest = InstallTest;

TEST_F(SystemChecksTest, FirstShortcomingEndsTheRunWithItsBareMessage) {
    const std::string& CPU = dialogue::NEEDS_386;
    const std::string& DOS = dialogue::NEEDS_DOS3;
    const std::string& VGA = dialogue::NEEDS_VGA;
    struct Case {
        Cpu cpu;
        std::uint8_t major, minor;
        Adapter adapter;
        std::string message;  // empty: all checks pass
        int dac_reads;
    };
    // Several rows fail more than one check, to show which message wins: a 286 with DOS 2.11 and
    // EGA reports only the processor. 3.0 is the lowest DOS version accepted, and 10.0 must pass
    // as well.
    const Case cases[] = {
        {Cpu::I8086, 5, 0, Adapter::Vga, CPU, 0},    {Cpu::I80286, 2, 11, Adapter::Ega, CPU, 0},
        {Cpu::I80386, 2, 11, Adapter::Mono, DOS, 0}, {Cpu::I80386, 3, 0, Adapter::Mono, VGA, 1},
        {Cpu::I80386, 6, 22, Adapter::Ega, VGA, 1},  {Cpu::I80386, 3, 0, Adapter::Vga, "", 1},
        {Cpu::I80386, 10, 0, Adapter::Vga, "", 1},
    };
    for (const Case& c : cases) {
        dos::SimMachine sim;
        sim.set_cpu(c.cpu);
        sim.set_dos_version(c.major, c.minor);
        sim.set_adapter(c.adapter);
        sim.set_initial_video_mode(7);
        // A new data area for each case, so nothing stored by a run that ended early reaches the
        // next.
        auto fresh = std::make_unique<DataArea>();
        const Layout l = lay_out(*fresh);
        Context local{sim, *fresh, l, buffers, unpacker};
        const auto code = exit_code_of([&] {
            check_processor(local);
            check_dos_version(local);
            check_vga(local);
        });
        const std::string what = c.message.empty() ? "pass" : c.message;
        EXPECT_EQ(code, c.message.empty() ? std::nullopt : std::optional<int>(1)) << what;
        EXPECT_EQ(sim.console(), c.message) << what;
        // One write means the message came without a frame around it.
        EXPECT_EQ(sim.console_writes().size(), c.message.empty() ? 0u : 1u) << what;
        EXPECT_EQ(sim.dac_reads(), c.dac_reads) << what;
        EXPECT_TRUE(sim.video_mode_sets().empty()) << what;
        EXPECT_EQ(sim.video_mode(), 7) << what;
    }
}

}  // namespace
}  // namespace install
