// Video BIOS, processor, DOS version and the program's environment.
#include "dos/sim/sim_machine.h"
#include "dos/sim/sim_state.h"

namespace dos {

namespace {

constexpr std::uint16_t FLAGS_HIGH_NIBBLE = 0xF000;
constexpr std::uint16_t FLAGS_ALWAYS_SET = 0x0002;
constexpr std::uint16_t FLAGS_BIT_15 = 0x8000;
constexpr std::size_t COMMAND_TAIL_LIMIT = 126;

}  // namespace

void SimMachine::set_adapter(Adapter adapter) { state_->adapter = adapter; }

void SimMachine::set_initial_video_mode(std::uint8_t mode) { state_->video_mode = mode; }

std::uint8_t SimMachine::video_mode() const { return state_->video_mode; }

const std::vector<std::uint8_t>& SimMachine::video_mode_sets() const { return state_->video_mode_sets; }

int SimMachine::dac_reads() const { return state_->dac_reads; }

std::uint8_t SimMachine::get_video_mode() { return state_->video_mode; }

void SimMachine::set_video_mode(std::uint8_t mode) {
    state_->video_mode_sets.push_back(mode);
    state_->video_mode = mode;
}

void SimMachine::read_dac_block(std::uint8_t first, std::uint16_t count, std::span<std::uint8_t> buffer) {
    ++state_->dac_reads;
    if (state_->adapter != Adapter::Vga) return;
    // A grey ramp: register n holds n in each of red, green and blue (6 bits).
    for (std::size_t i = 0; i < count && 3 * i + 2 < buffer.size(); ++i) {
        const auto value = static_cast<std::uint8_t>((first + i) & 0x3F);
        buffer[3 * i] = value;
        buffer[3 * i + 1] = value;
        buffer[3 * i + 2] = value;
    }
}

void SimMachine::set_cpu(Cpu cpu) { state_->cpu = cpu; }

std::uint16_t SimMachine::flags_round_trip(std::uint16_t value) {
    switch (state_->cpu) {
        case Cpu::I8086:
            return static_cast<std::uint16_t>(value | FLAGS_HIGH_NIBBLE | FLAGS_ALWAYS_SET);
        case Cpu::I80286:
            return static_cast<std::uint16_t>((value & ~FLAGS_HIGH_NIBBLE) | FLAGS_ALWAYS_SET);
        case Cpu::I80386:
            break;
    }
    return static_cast<std::uint16_t>((value & ~FLAGS_BIT_15) | FLAGS_ALWAYS_SET);
}

void SimMachine::set_dos_version(std::uint8_t major, std::uint8_t minor) {
    state_->dos_version = static_cast<std::uint16_t>(major | (minor << 8));
}

std::uint16_t SimMachine::dos_version() { return state_->dos_version; }

void SimMachine::set_environment(std::vector<std::string> strings, std::string_view program_path) {
    std::vector<std::uint8_t> block;
    for (const auto& entry : strings) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(0);
    }
    block.push_back(0);
    block.push_back(0x01);
    block.push_back(0x00);
    block.insert(block.end(), program_path.begin(), program_path.end());
    block.push_back(0);
    state_->environment = std::move(block);
}

void SimMachine::set_environment_block(std::vector<std::uint8_t> block) {
    state_->environment = std::move(block);
}

void SimMachine::set_command_tail(std::string_view tail) {
    state_->command_tail.assign(
        tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(std::min(tail.size(), COMMAND_TAIL_LIMIT)));
}

std::span<const std::uint8_t> SimMachine::environment_block() { return state_->environment; }

std::span<const std::uint8_t> SimMachine::command_tail() { return state_->command_tail; }

}  // namespace dos
