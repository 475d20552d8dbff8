// A simulated PC with the checker on drive A: the checker's file is a
// stand-in program image of OFFSET bytes followed by whatever table a
// test prepares. Tables are laid out here by hand, apart from the code
// under test, so a layout fault shows on either side.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diskcheck/checker.h"
#include "dos/sim/sim_machine.h"
#include "faulty_machine.h"
#include "tests/support/files.h"

namespace diskcheck::testing {

inline constexpr std::int32_t OFFSET = 64;
inline constexpr const char* CHECKER = "A:\\DISKCHEK.EXE";

inline constexpr std::string_view BANNER =
    "Disk Checksum checker, Korval Thrane install kit V1.00a\r\n"
    "Korval Thrane distribution team, 1993\r\n"
    "\r\n";

struct Entry {
    std::string path;
    std::uint16_t sum;
};

inline void put_le16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// count, 32-byte label, then the records as given.
inline std::vector<std::uint8_t> table_bytes(std::uint16_t count, std::string_view label,
                                             const std::vector<Entry>& entries) {
    std::vector<std::uint8_t> bytes;
    put_le16(bytes, count);
    for (std::size_t i = 0; i < 32; ++i) {
        bytes.push_back(i < label.size() ? static_cast<std::uint8_t>(label[i]) : 0);
    }
    for (const Entry& entry : entries) {
        for (std::size_t i = 0; i < 128; ++i) {
            bytes.push_back(i < entry.path.size() ? static_cast<std::uint8_t>(entry.path[i]) : 0);
        }
        put_le16(bytes, entry.sum);
    }
    return bytes;
}

// The program image in front of the table: recognisable, never all zero.
inline std::vector<std::uint8_t> program_image() {
    std::vector<std::uint8_t> bytes(OFFSET);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    bytes[0] = 'M';
    bytes[1] = 'Z';
    return bytes;
}

inline std::vector<std::uint8_t> checker_with(const std::vector<std::uint8_t>& table) {
    std::vector<std::uint8_t> bytes = program_image();
    bytes.insert(bytes.end(), table.begin(), table.end());
    return bytes;
}

using kt_test::bytes_of;

// "Adding %-32s" or "Checking file, %-32s" with its verdict and line end.
inline std::string verdict_line(std::string_view start, std::string_view path, std::string_view verdict) {
    std::string text = std::string(start) + std::string(path);
    if (path.size() < 32) {
        text.append(32 - path.size(), ' ');
    }
    return text + std::string(verdict) + "\r\n";
}

struct RunResult {
    std::uint8_t status;
    std::string output;
};

class CheckerTest : public ::testing::Test {
  public:
    CheckerTest() {
        sim.add_drive('A');
        sim.set_current('A', "\\");
        sim.set_environment({"PROMPT=$P$G", "PATH=C:\\DOS"}, CHECKER);
    }

    void install_checker(const std::vector<std::uint8_t>& table) {
        sim.add_file(CHECKER, checker_with(table));
    }

    // One run of the checker with this command tail.
    RunResult run(std::string_view tail = "") {
        sim.set_command_tail(tail);
        const std::size_t before = sim.console().size();
        const std::uint8_t status = run_checker(machine, OFFSET);
        return {status, sim.console().substr(before)};
    }

    // The names a listing of dir (ending in a backslash) gives, in order.
    std::vector<std::string> names_in(const std::string& dir) {
        std::vector<std::string> names;
        dos::FindData dta{};
        const std::uint8_t all = dos::ATTR_HIDDEN | dos::ATTR_SYSTEM | dos::ATTR_DIRECTORY;
        for (dos::Result r = sim.find_first((dir + "*.*").c_str(), all, dta); r.ok();
             r = sim.find_next(dta)) {
            names.emplace_back(dta.name);
        }
        return names;
    }

    // The table part of the checker's file as it now stands.
    std::vector<std::uint8_t> stored_table() {
        const auto file = sim.file(CHECKER);
        if (!file || file->size() < static_cast<std::size_t>(OFFSET)) {
            return {};
        }
        return {file->begin() + OFFSET, file->end()};
    }

    dos::SimMachine sim;
    // Every run goes through it; it stages no fault unless asked.
    FaultyMachine machine{sim};
};

}  // namespace diskcheck::testing
