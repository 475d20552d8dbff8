// The checker's stages for the kit's tools, wired as run_checker wires
// them, with buffers of the host's sizes.
#include <array>
#include <memory>

#include "checktable/buffered_stream.h"
#include "checktable/file_buffer.h"
#include "diskcheck/build_table.h"
#include "diskcheck/checker.h"
#include "diskcheck/console.h"
#include "diskcheck/run_context.h"
#include "diskcheck/verify_table.h"

namespace diskcheck {

namespace {

// The two stream buffers a run reads through; the file's is too large for
// a thread's stack.
struct Buffers {
    std::array<std::uint8_t, TABLE_BUFFER_SIZE> table{};
    checktable::FileBuffer file{};
};

}  // namespace

bool verify_disk(dos::Machine& machine, const char* table_path, std::int32_t table_offset,
                 VerifyListener* listener) {
    const auto buffers = std::make_unique<Buffers>();
    Console console(machine);
    RunContext context{machine, console, buffers->table, buffers->file.bytes, table_offset};
    return verify_table(context, table_path, listener) == RunEnd::COMPLETED;
}

bool build_disk_table(dos::Machine& machine, const char* table_path, std::int32_t table_offset,
                      std::string_view label) {
    const auto buffers = std::make_unique<Buffers>();
    Console console(machine);
    RunContext context{machine, console, buffers->table, buffers->file.bytes, table_offset};
    return build_table(context, table_path, label) == RunEnd::COMPLETED;
}

FileSum sum_file(dos::Machine& machine, const char* path) {
    const auto buffers = std::make_unique<Buffers>();
    checktable::BufferedStream stream(machine, buffers->file.bytes);
    return sum_with(stream, path);
}

}  // namespace diskcheck
