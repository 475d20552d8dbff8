#include "diskcheck/build_table.h"

#include <array>
#include <cstdint>

#include "diskcheck/banner.h"
#include "diskcheck/buffered_stream.h"
#include "diskcheck/byte_order.h"
#include "diskcheck/checksum_table.h"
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

RunEnd put_in_place(RunContext& context, const char* table_path, const PathBuffer& copy_path) {
    Console& console = context.console;
    switch (replace_program(context.machine, table_path, copy_path.c_str())) {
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
    console.text(copy_path.view());
    console.text(messages::NEW_TABLE_IN_MIDDLE);
    console.text(table_path);
    console.text(messages::NEW_TABLE_IN_END);
    return RunEnd::STOPPED;
}

}  // namespace

RunEnd build_table(RunContext& context, const char* table_path, std::string_view label,
                   std::string_view own_name) {
    dos::Machine& machine = context.machine;
    Console& console = context.console;
    print_banner(console);

    PathBuffer copy_path;
    BufferedStream table(machine, context.table_buffer);
    if (!copy_path_of(table_path, copy_path) ||
        !make_table_copy(machine, table_path, copy_path.c_str(), table)) {
        print_unable_to_open(console, table_path);
        return RunEnd::STOPPED;
    }
    console.text(messages::BUILDING);

    ChecksumTable head;
    head.set_label(label);
    const dos::SeekResult count_position = table.seek(dos::SEEK_FROM_START, context.database_offset);
    std::array<std::uint8_t, ChecksumTable::HEAD_SIZE> head_bytes{};
    head.encode(head_bytes);
    table.write(head_bytes);

    PathBuffer directory;
    if (!current_directory(machine, directory)) {
        console.text(messages::NO_CURRENT_DIR);
        discard_table_copy(machine, copy_path.c_str(), table);
        return RunEnd::STOPPED;
    }
    BufferedStream file(machine, context.file_buffer);
    DirectoryWalk walk(machine, console, table, file, own_name, file_name_part(copy_path.view()));
    walk.walk_directory(directory);
    if (walk.stopped()) {
        discard_table_copy(machine, copy_path.c_str(), table);
        return RunEnd::STOPPED;
    }

    // The seek writes out the buffered records, so a failed write shows
    // here; the copy replaces the checker only with its count in place.
    head.count = walk.count();
    head.encode(head_bytes);
    bool written = count_position.ok() && table.seek(dos::SEEK_FROM_START, count_position.position).ok() &&
                   !table.error();
    if (written) {
        table.write(std::span<const std::uint8_t>(head_bytes).first<ChecksumTable::COUNT_SIZE>());
        written = table.close();
    }
    if (!written) {
        console.text(messages::UNABLE_TO_WRITE_COUNT);
        discard_table_copy(machine, copy_path.c_str(), table);
        return RunEnd::STOPPED;
    }
    return put_in_place(context, table_path, copy_path);
}

}  // namespace diskcheck
