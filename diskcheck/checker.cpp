#include "diskcheck/checker.h"

#include <array>

#include "checktable/file_buffer.h"
#include "diskcheck/build_table.h"
#include "diskcheck/command_line.h"
#include "diskcheck/console.h"
#include "diskcheck/path_buffer.h"
#include "diskcheck/program_path.h"
#include "diskcheck/run_context.h"
#include "diskcheck/verify_table.h"

namespace diskcheck {

std::uint8_t run_checker(dos::Machine& machine, std::int32_t database_offset) {
    PathBuffer program;
    // Without a path the open fails and says so.
    (void)program_path(machine.environment_block(), program);
    const CommandLine line = CommandLine::parse(machine.command_tail());

    Console console(machine);
    std::array<std::uint8_t, TABLE_BUFFER_SIZE> table_buffer{};
    checktable::FileBuffer file_buffer{};
    RunContext context{machine, console, table_buffer, file_buffer.bytes, database_offset};

    RunEnd end = RunEnd::STOPPED;
    if (line.count() >= 2 && line.mode_word() == "build") {
        end = build_table(context, program.c_str(), line.label());
    } else {
        end = verify_table(context, program.c_str());
    }
    return end == RunEnd::COMPLETED ? EXIT_COMPLETED : EXIT_STOPPED;
}

}  // namespace diskcheck
