#include "diskcheck/table_copy.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "diskcheck/program_name.h"

namespace diskcheck {

namespace {

constexpr std::size_t COPY_BLOCK = 1024;

// A read-only checker could be copied but never replaced; it is refused
// before anything is written. A checker the search cannot see (the host's
// program outside every drive) is left to the open and the rename.
bool read_only(dos::Machine& machine, const char* program_path) {
    dos::FindData found{};
    const dos::Result result = machine.find_first(program_path, dos::ATTR_HIDDEN | dos::ATTR_SYSTEM, found);
    return result.ok() && (found.attributes & dos::ATTR_READ_ONLY) != 0;
}

bool exists(dos::Machine& machine, const char* path) {
    const dos::Result opened = machine.open(path, dos::OPEN_READ);
    if (opened.ok()) {
        machine.close(opened.value);
    }
    return opened.ok();
}

}  // namespace

std::string_view TableCopy::path() const { return {path_.data()}; }

bool TableCopy::make(dos::Machine& machine, const char* program_path, checktable::BufferedStream& table) {
    path_[0] = '\0';
    const std::string_view program(program_path);
    if (program.size() > MAX_PATH_CHARS || read_only(machine, program_path)) {
        return false;
    }
    // On the host a checker outside every drive is reported in the current
    // directory, where only its own name with another extension reaches
    // its real folder; there the copy must be named so.
    return make_as(machine, program, table, true) || make_as(machine, program, table, false);
}

bool TableCopy::create_beside(std::string_view program, checktable::BufferedStream& table, bool unique,
                              dos::Machine& machine) {
    std::string_view directory = program;  // no substr: it has a throwing path
    directory.remove_suffix(file_name_part(program).size());
    for (std::size_t i = 0; i < directory.size(); ++i) {
        path_[i] = directory[i];
    }
    path_[directory.size()] = '\0';
    if (unique) {
        // The name exists only once 5Ah has answered: no earlier run's
        // leftover, and no file of the user's, is ever overwritten.
        return table.create_unique(path_) && path().size() <= MAX_PATH_CHARS;
    }
    // The checker's name with the first extension no file holds.
    const std::string_view file = file_name_part(program);
    std::size_t stem = file.find_last_of('.');
    stem = directory.size() + (stem == std::string_view::npos ? file.size() : stem);
    constexpr char DIGITS[] = "0123456789ABCDEF";
    for (std::size_t n = 0; n < 16 && stem + 4 <= MAX_PATH_CHARS; ++n) {
        for (std::size_t i = directory.size(); i < stem; ++i) {
            path_[i] = program[i];
        }
        const char extension[] = {'.', '$', '$', DIGITS[n], '\0'};
        for (std::size_t i = 0; i < sizeof extension; ++i) {
            path_[stem + i] = extension[i];
        }
        if (!exists(machine, path_.data())) {
            return table.create(path_.data());
        }
    }
    return false;
}

bool TableCopy::make_as(dos::Machine& machine, std::string_view program, checktable::BufferedStream& table, bool unique) {
    const dos::Result source = machine.open(program.data(), dos::OPEN_READ);
    if (!source.ok()) {
        return false;
    }
    if (!create_beside(program, table, unique, machine)) {
        if (table.is_open()) {
            discard(machine, table);
        }
        path_[0] = '\0';
        machine.close(source.value);
        return false;
    }
    std::array<std::uint8_t, COPY_BLOCK> block{};
    bool copied = false;
    while (!table.error()) {
        const dos::Result got = machine.read(source.value, block);
        if (!got.ok()) {
            break;
        }
        if (got.value == 0) {
            copied = table.flush();
            break;
        }
        table.write(std::span<const std::uint8_t>(block.data(), got.value));
    }
    const bool closed = machine.close(source.value).ok();
    if (!copied || !closed) {
        discard(machine, table);
        path_[0] = '\0';
        return false;
    }
    return true;
}

void TableCopy::discard(dos::Machine& machine, checktable::BufferedStream& table) const {
    // The run has already failed and said so; a copy that cannot be
    // removed is only a stale file under a name no later build takes.
    if (table.is_open()) {
        table.close();
    }
    if (path_[0] != '\0') {
        machine.delete_file(path_.data());
    }
}

bool TableCopy::free_name_beside(dos::Machine& machine, std::array<char, PATH_ROOM>& name) const {
    const std::size_t directory = path().size() - file_name_part(path()).size();
    for (std::size_t i = 0; i < directory; ++i) {
        name[i] = path_[i];
    }
    name[directory] = '\0';
    const dos::Result made = machine.create_unique(name, 0);
    if (!made.ok()) {
        return false;
    }
    machine.close(made.value);
    return machine.delete_file(name.data()).ok();
}

Replacement TableCopy::replace(dos::Machine& machine, const char* program_path) {
    // A rename onto the checker swaps the new one in at once where the
    // system allows it.
    const dos::Result renamed = machine.rename(path_.data(), program_path);
    if (renamed.ok()) {
        return Replacement::REPLACED;
    }
    // DOS renames only onto a free name. The old checker steps aside under
    // a name of its own rather than being deleted, so it comes back if the
    // new one cannot take its place, and is removed only once it has.
    if (renamed.value != dos::ERROR_ACCESS_DENIED || !exists(machine, program_path) ||
        !free_name_beside(machine, aside_) || !machine.rename(program_path, aside_.data()).ok()) {
        machine.delete_file(path_.data());
        return Replacement::KEPT_OLD;
    }
    if (!machine.rename(path_.data(), program_path).ok()) {
        if (machine.rename(aside_.data(), program_path).ok()) {
            machine.delete_file(path_.data());
            return Replacement::KEPT_OLD;
        }
        return Replacement::LEFT_IN_COPY;
    }
    // Left behind, it is only a stale file under a name no build takes.
    machine.delete_file(aside_.data());
    return Replacement::REPLACED;
}

}  // namespace diskcheck
