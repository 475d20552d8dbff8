// Video BIOS, processor classes, DOS version and environment block of the
// simulated PC.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dos/sim/sim_machine.h"

namespace {

using dos::SimMachine;

TEST(SimPlatform, FlagsHighNibbleByProcessor) {
    struct Case {
        dos::Cpu cpu;
        std::uint16_t cleared;  // FLAGS read back after loading 0x0000
        std::uint16_t set;      // after loading 0xF000
    };
    const Case cases[] = {
        {dos::Cpu::I8086, 0xF002, 0xF002},
        {dos::Cpu::I80286, 0x0002, 0x0002},
        {dos::Cpu::I80386, 0x0002, 0x7002},
    };
    for (const auto& c : cases) {
        SimMachine machine;
        machine.set_cpu(c.cpu);
        EXPECT_EQ(machine.flags_round_trip(0x0000), c.cleared) << static_cast<int>(c.cpu);
        EXPECT_EQ(machine.flags_round_trip(0xF000), c.set) << static_cast<int>(c.cpu);
        EXPECT_EQ(machine.flags_round_trip(0x0241) & 0x0FFF, 0x0243) << static_cast<int>(c.cpu);
    }
}

TEST(SimPlatform, DacAnswersOnlyOnVga) {
    for (const dos::Adapter adapter : {dos::Adapter::Vga, dos::Adapter::Ega, dos::Adapter::Mono}) {
        SimMachine machine;
        machine.set_adapter(adapter);
        std::array<std::uint8_t, 3> probe{0x78, 0x56, 0x00};
        machine.read_dac_block(0, 1, probe);
        EXPECT_EQ(probe[0] != 0x78, adapter == dos::Adapter::Vga);
        EXPECT_LE(probe[0], 63 + (adapter != dos::Adapter::Vga) * 0x78);
        EXPECT_EQ(machine.dac_reads(), 1);
    }
}

TEST(SimPlatform, VideoModeSetsAreRecorded) {
    SimMachine machine;
    EXPECT_EQ(machine.get_video_mode(), 3);
    machine.set_initial_video_mode(0x13);
    EXPECT_EQ(machine.get_video_mode(), 0x13);
    machine.set_video_mode(2);
    machine.set_video_mode(0x13);
    EXPECT_EQ(machine.video_mode_sets(), std::vector<std::uint8_t>({2, 0x13}));
    EXPECT_EQ(machine.video_mode(), 0x13);
}

TEST(SimPlatform, DosVersionMajorInLowByte) {
    SimMachine machine;
    EXPECT_EQ(machine.dos_version(), 0x0005);
    machine.set_dos_version(3, 30);
    EXPECT_EQ(machine.dos_version(), 0x1E03);
}

TEST(SimPlatform, EnvironmentBlockLayout) {
    SimMachine machine;
    const auto as_text = [](std::span<const std::uint8_t> block) {
        return std::string(block.begin(), block.end());
    };
    EXPECT_EQ(as_text(machine.environment_block()), std::string("\0\x01\0A:\\INSTALL.EXE\0", 18));
    machine.set_environment({"PATH=C:\\", "X=1"}, "C:\\GAMES\\INSTALL.EXE");
    EXPECT_EQ(as_text(machine.environment_block()),
              std::string("PATH=C:\\\0X=1\0\0\x01\0C:\\GAMES\\INSTALL.EXE\0", 37));
    EXPECT_TRUE(machine.command_tail().empty());
    machine.set_command_tail(" build DISK1");
    EXPECT_EQ(as_text(machine.command_tail()), " build DISK1");
}

}  // namespace
