#include "diskcheck/build_table.h"

#include <array>
#include <cstdint>

#include "checktable/buffered_stream.h"
#include "checktable/checksum_table.h"
#include "diskcheck/banner.h"
#include "diskcheck/current_directory.h"
#include "diskcheck/directory_walk.h"
#include "diskcheck/messages.h"
#include "diskcheck/path_buffer.h"
#include "diskcheck/program_name.h"
#include "diskcheck/table_copy.h"

namespace diskcheck {

namespace {

void print_unable_to_open(Console& console, const char* table_path) {
    console.text(messages::UNABLE_TO_OPEN);
    console.text(table_path);
    console.text(messages::UNABLE_TO_OPEN_END);
}

RunEnd put_in_place(RunContext& context, const char* table_path, TableCopy& copy) {
    Console& console = context.console;
    switch (copy.replace(context.machine, table_path)) {
        case Replacement::REPLACED:
            return RunEnd::COMPLETED;
        case Replacement::KEPT_OLD:
            console.text(messages::UNABLE_TO_REPLACE);
            console.text(table_path);
            console.text(messages::UNABLE_TO_REPLACE_END);
            return RunEnd::STOPPED;
        case Replacement::LEFT_IN_COPY:
            break;
    }
    console.text(messages::NEW_TABLE_IN);
    console.text(copy.path());
    console.text(messages::OLD_CHECKER_IN);
    console.text(copy.aside_path());
    console.text(messages::NEW_TABLE_IN_MIDDLE);
    console.text(table_path);
    console.text(messages::NEW_TABLE_IN_END);
    return RunEnd::STOPPED;
}

}  // namespace

RunEnd build_table(RunContext& context, const char* table_path, std::string_view label) {
    dos::Machine& machine = context.machine;
    Console& console = context.console;
    print_banner(console);

    TableCopy copy;
    checktable::BufferedStream table(machine, context.table_buffer);
    if (!copy.make(machine, table_path, table)) {
        print_unable_to_open(console, table_path);
        return RunEnd::STOPPED;
    }
    console.text(messages::BUILDING);

    checktable::ChecksumTable head;
    head.set_label(label);
    const dos::SeekResult count_position = table.seek(dos::SEEK_FROM_START, context.database_offset);
    std::array<std::uint8_t, checktable::ChecksumTable::HEAD_SIZE> head_bytes{};
    head.encode(head_bytes);
    table.write(head_bytes);

    PathBuffer directory;
    if (!current_directory(machine, directory)) {
        console.text(messages::NO_CURRENT_DIR);
        copy.discard(machine, table);
        return RunEnd::STOPPED;
    }
    PathBuffer own_name;
    own_name_of(table_path, own_name);
    checktable::BufferedStream file(machine, context.file_buffer);
    DirectoryWalk walk(machine, console, table, file, own_name.view(), copy.path());
    walk.walk_directory(directory);
    if (walk.stopped()) {
        copy.discard(machine, table);
        return RunEnd::STOPPED;
    }

    // The seek writes out the buffered records, so a failed write shows
    // here; the copy replaces the checker only with its count in place.
    head.count = walk.count();
    head.encode(head_bytes);
    bool written = count_position.ok() && table.seek(dos::SEEK_FROM_START, count_position.position).ok() &&
                   !table.error();
    if (written) {
        table.write(std::span<const std::uint8_t>(head_bytes).first<checktable::ChecksumTable::COUNT_SIZE>());
        written = table.close();
    }
    if (!written) {
        console.text(messages::UNABLE_TO_WRITE_COUNT);
        copy.discard(machine, table);
        return RunEnd::STOPPED;
    }
    return put_in_place(context, table_path, copy);
}

}  // namespace diskcheck
