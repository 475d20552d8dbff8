#include "tools/mkdisks/checker_table.h"

#include <optional>

#include "checktable/checksum_table.h"
#include "diskcheck/checker.h"
#include "dos/sim/sim_machine.h"
#include "tools/mkdisks/error.h"
#include "tools/mkdisks/number_text.h"

namespace mkdisks {

namespace {

// The record count of the table behind the load image, or nothing when
// what is there is no whole table.
std::optional<std::uint16_t> table_count(std::span<const std::uint8_t> built, std::uint32_t image) {
    using checktable::ChecksumTable;
    if (built.size() < image + ChecksumTable::HEAD_SIZE) return std::nullopt;
    const ChecksumTable head = ChecksumTable::decode(built.subspan(image).first<ChecksumTable::HEAD_SIZE>());
    if (built.size() != image + ChecksumTable::size_for(head.count)) return std::nullopt;
    return head.count;
}

}  // namespace

std::uint32_t load_image_length(std::span<const std::uint8_t> executable) {
    if (executable.size() < 2 || executable[0] != 'M' || executable[1] != 'Z') {
        throw Error("the checker is not a DOS executable (no MZ header): build DISKCHEK.EXE for DOS.");
    }
    const std::uint32_t length = diskcheck::load_image_length(executable);
    if (length == 0 || length > executable.size()) {
        throw Error("the checker's MZ header declares a load image of " + counted(length, "byte") +
                    " in a file of " + with_commas(executable.size()) + ".");
    }
    return length;
}

std::vector<std::uint8_t> checker_with_table(std::span<const std::uint8_t> checker,
                                             const std::string& checker_name,
                                             const std::vector<ListedFile>& files) {
    const std::uint32_t image = load_image_length(checker);
    dos::SimMachine pc;
    pc.add_drive('A');
    pc.set_current('A');
    for (const ListedFile& file : files) pc.add_file("A:\\" + file.name, file.bytes);
    const std::string checker_path = "A:\\" + checker_name;
    pc.add_file(checker_path, checker.first(image));
    const bool built_whole =
        diskcheck::build_disk_table(pc, checker_path.c_str(), static_cast<std::int32_t>(image), CHECKER_LABEL);
    std::vector<std::uint8_t> built = pc.file(checker_path).value_or(std::vector<std::uint8_t>{});
    const std::optional<std::uint16_t> count = table_count(built, image);
    if (!built_whole || count != files.size()) {
        const std::string table = count ? counted(*count, "record") : std::string("no whole table");
        throw Error("the checker's build mode did not list the " + counted(files.size(), "file") + " of disk 1 (" +
                    (built_whole ? "it ended" : "it stopped") + " with " + table + "); it said:\n" + pc.console());
    }
    return built;
}

std::uint64_t checker_size_with_table(std::span<const std::uint8_t> checker, std::size_t file_count) {
    return load_image_length(checker) +
           checktable::ChecksumTable::size_for(static_cast<std::uint16_t>(file_count));
}

}  // namespace mkdisks
