// Whole files read back through a machine's DOS services, as a program
// would read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/machine.h"

namespace kt_test {

// The rest of an open file, read `piece` bytes at a time so that a read
// cut short shows; "read error N" ends the text where a read fails.
inline std::string read_all(dos::Machine& machine, std::uint16_t handle, std::size_t piece = 64) {
    std::string text;
    std::vector<std::uint8_t> buffer(piece);
    for (;;) {
        const dos::Result got = machine.read(handle, buffer);
        if (!got.ok()) return text + "read error " + std::to_string(got.value);
        if (got.value == 0) return text;
        text.append(buffer.begin(), buffer.begin() + got.value);
    }
}

// The whole of a file by its DOS path, or "error N" where it does not open.
inline std::string read_all(dos::Machine& machine, const char* path) {
    const dos::Result opened = machine.open(path, dos::OPEN_READ);
    if (!opened.ok()) return "error " + std::to_string(opened.value);
    std::string text = read_all(machine, opened.value);
    machine.close(opened.value);
    return text;
}

}  // namespace kt_test
