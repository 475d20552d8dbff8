#include "diskcheck/checker.h"

#include <array>
#include <cstddef>

#include "diskcheck/build_table.h"
#include "diskcheck/command_line.h"
#include "diskcheck/console.h"
#include "diskcheck/path_buffer.h"
#include "diskcheck/program_name.h"
#include "diskcheck/program_path.h"
#include "diskcheck/run_context.h"
#include "diskcheck/verify_table.h"
#include "dos/build_target.h"

namespace diskcheck {

namespace {

// Large enough that one read call feeds many thousand bytes to the sum.
constexpr std::size_t STREAM_BUFFER_SIZE = 4096;
#if KT_HOST_FAST_PATH
// On the host the summed file is read in page-aligned blocks of 256 KiB,
// as the page cache hands them over fastest.
constexpr std::size_t FILE_BUFFER_SIZE = std::size_t{1} << 18;
constexpr std::size_t FILE_BUFFER_ALIGN = 4096;
#else
constexpr std::size_t FILE_BUFFER_SIZE = STREAM_BUFFER_SIZE;
constexpr std::size_t FILE_BUFFER_ALIGN = 1;
#endif

}  // namespace

std::uint8_t run_checker(dos::Machine& machine, std::int32_t database_offset) {
    PathBuffer program;
    // Without a path the open fails and says so.
    (void)program_path(machine.environment_block(), program);
    const CommandLine line = CommandLine::parse(machine.command_tail());

    Console console(machine);
    std::array<std::uint8_t, STREAM_BUFFER_SIZE> table_buffer{};
    alignas(FILE_BUFFER_ALIGN) std::array<std::uint8_t, FILE_BUFFER_SIZE> file_buffer{};
    RunContext context{machine, console, table_buffer, file_buffer, database_offset};

    RunEnd end = RunEnd::STOPPED;
    if (line.count() >= 2 && line.mode_word() == "build") {
        PathBuffer own_name;
        own_name_of(program.view(), own_name);
        end = build_table(context, program.c_str(), line.label(), own_name.view());
    } else {
        end = verify_table(context, program.c_str());
    }
    return end == RunEnd::COMPLETED ? EXIT_COMPLETED : EXIT_STOPPED;
}

}  // namespace diskcheck
