#include "tools/mkdisks/checker_table.h"

#include <optional>

#include "checktable/checksum_table.h"
#include "diskcheck/checker.h"
#include "dos/little_endian.h"
#include "dos/sim/sim_machine.h"
#include "tools/mkdisks/error.h"

namespace mkdisks {

namespace {

std::uint16_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    return dos::load_le16(bytes.subspan(at).first<2>());
}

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
    constexpr std::size_t HEADER_FIELDS = 6;
    if (executable.size() < HEADER_FIELDS || executable[0] != 'M' || executable[1] != 'Z') {
        throw Error("the checker is not a DOS executable (no MZ header): build DISKCHEK.EXE for DOS.");
    }
    const std::uint16_t last_page = word_at(executable, 2);
    const std::uint16_t pages = word_at(executable, 4);
    const std::uint32_t length = pages == 0 ? 0 : (pages - 1u) * 512u + (last_page == 0 ? 512u : last_page);
    if (length == 0 || length > executable.size()) {
        throw Error("the checker's MZ header declares a load image of " + std::to_string(length) +
                    " bytes in a file of " + std::to_string(executable.size()) + ".");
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
    pc.set_environment({}, checker_path);
    pc.set_command_tail(std::string(" build ") + CHECKER_LABEL);
    const std::uint8_t status = diskcheck::run_checker(pc, static_cast<std::int32_t>(image));
    std::vector<std::uint8_t> built = pc.file(checker_path).value_or(std::vector<std::uint8_t>{});
    const std::optional<std::uint16_t> count = table_count(built, image);
    if (status != diskcheck::EXIT_COMPLETED || count != files.size()) {
        const std::string table = count ? std::to_string(*count) + " records" : std::string("no whole table");
        throw Error("the checker's build mode did not list the " + std::to_string(files.size()) +
                    " files of disk 1 (status " + std::to_string(status) + ", " + table + "); it said:\n" +
                    pc.console());
    }
    return built;
}

std::uint64_t checker_size_with_table(std::span<const std::uint8_t> checker, std::size_t file_count) {
    return load_image_length(checker) +
           checktable::ChecksumTable::size_for(static_cast<std::uint16_t>(file_count));
}

}  // namespace mkdisks
