// The checker's verify run over whatever table follows its program image,
// on a simulated PC whose drive A: holds a few files the records may name.
// The head and one record must also survive a decode and encode unchanged.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "checktable/checksum_record.h"
#include "checktable/checksum_table.h"
#include "diskcheck/checker.h"
#include "dos/sim/sim_machine.h"

namespace {

constexpr std::int32_t DATABASE_OFFSET = 32;
constexpr const char* CHECKER = "A:\\DISKCHEK.EXE";

template <std::size_t SIZE, typename Decoded>
void check_round_trip(std::span<const std::uint8_t> input) {
    if (input.size() < SIZE) return;
    const std::span<const std::uint8_t, SIZE> bytes(input.data(), SIZE);
    const Decoded decoded = Decoded::decode(bytes);
    std::array<std::uint8_t, SIZE> encoded{};
    decoded.encode(encoded);
    for (std::size_t i = 0; i < SIZE; ++i) {
        if (encoded[i] != bytes[i]) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> table(data, size);
    check_round_trip<checktable::ChecksumTable::HEAD_SIZE, checktable::ChecksumTable>(table);
    if (size > checktable::ChecksumTable::HEAD_SIZE) {
        check_round_trip<checktable::ChecksumRecord::SIZE, checktable::ChecksumRecord>(
            table.subspan(checktable::ChecksumTable::HEAD_SIZE));
    }

    dos::SimMachine sim;
    sim.add_drive('A');
    sim.add_drive('C');
    sim.set_current('A', "\\");
    sim.set_environment({"PATH=A:\\"}, CHECKER);
    sim.add_file("A:\\README.TXT", "Korval Thrane\r\n");
    sim.add_file("A:\\KORVAL.0", std::string_view("MZ\0\1\2\3", 6));
    sim.add_file("A:\\EMPTY", "");
    sim.add_dir("A:\\SUB");
    sim.add_file("A:\\SUB\\KORVAL.1", std::string(300, '\x1A'));
    std::vector<std::uint8_t> checker(DATABASE_OFFSET, 0x90);
    checker.insert(checker.end(), table.begin(), table.end());
    sim.add_file(CHECKER, checker);

    std::uint8_t status = 0;
    try {
        status = diskcheck::run_checker(sim, DATABASE_OFFSET);
    } catch (const dos::ProgramEnd&) {
        // Verify mode returns; it never ends the program itself.
        std::abort();
    }
    if (status != diskcheck::EXIT_COMPLETED && status != diskcheck::EXIT_STOPPED) std::abort();
    // Verify only reads: every file it opened is closed again.
    if (sim.open_handle_count() != 0) std::abort();
    return 0;
}
