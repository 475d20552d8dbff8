#include "diskcheck/table_copy.h"

#include <array>
#include <cstdint>

namespace diskcheck {

namespace {

constexpr std::size_t COPY_BLOCK = 1024;

}  // namespace

bool make_table_copy(dos::Machine& machine, const char* program_path, const char* copy_path,
                     BufferedStream& table) {
    const dos::Result program = machine.open(program_path, dos::OPEN_READ);
    if (!program.ok()) {
        return false;
    }
    if (!table.create(copy_path)) {
        machine.close(program.value);
        return false;
    }
    std::array<std::uint8_t, COPY_BLOCK> block{};
    bool copied = false;
    while (!table.error()) {
        const dos::Result got = machine.read(program.value, block);
        if (!got.ok()) {
            break;
        }
        if (got.value == 0) {
            copied = table.flush();
            break;
        }
        table.write(std::span<const std::uint8_t>(block.data(), got.value));
    }
    const bool closed = machine.close(program.value).ok();
    if (!copied || !closed) {
        discard_table_copy(machine, copy_path, table);
        return false;
    }
    return true;
}

void discard_table_copy(dos::Machine& machine, const char* copy_path, BufferedStream& table) {
    // The run has already failed and said so; a copy that cannot be
    // removed is only a stale file, recreated by the next build.
    if (table.is_open()) {
        table.close();
    }
    machine.delete_file(copy_path);
}

Replacement replace_program(dos::Machine& machine, const char* program_path, const char* copy_path) {
    // DOS renames only onto a free name. Removing the old checker first is
    // safe because the copy is already whole and closed: at every moment
    // one complete checker is on disk.
    if (!machine.delete_file(program_path).ok()) {
        machine.delete_file(copy_path);
        return Replacement::KEPT_OLD;
    }
    if (!machine.rename(copy_path, program_path).ok()) {
        return Replacement::LEFT_IN_COPY;
    }
    return Replacement::REPLACED;
}

}  // namespace diskcheck
