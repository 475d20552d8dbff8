#include "diskcheck/verify_table.h"

#include <array>
#include <cstdint>

#include "checktable/buffered_stream.h"
#include "checktable/checksum_record.h"
#include "checktable/checksum_table.h"
#include "checktable/file_sum.h"
#include "diskcheck/banner.h"
#include "diskcheck/messages.h"
#include "diskcheck/path_buffer.h"
#include "dos/little_endian.h"

namespace diskcheck {

namespace {

// Opens, sums and closes one listed file and prints its verdict.
void check_file(RunContext& context, checktable::BufferedStream& file, const checktable::ChecksumRecord& record,
                VerifyListener* listener) {
    PathBuffer path;
    // A damaged record may lack its NUL: its 128 bytes still fit.
    (void)path.append(record.path_text());
    const FileSum sum = sum_with(file, path.c_str());
    Verdict verdict = sum.verdict;
    if (verdict == Verdict::OK && sum.sum != record.sum) verdict = Verdict::MISMATCH;
    context.console.text(verdict_text(verdict));
    if (listener != nullptr) listener->listed({record.path_text(), record.sum, sum.sum, verdict});
}

}  // namespace

FileSum sum_with(checktable::BufferedStream& file, const char* path) {
    if (!file.open(path, dos::OPEN_READ)) return {Verdict::CANT_OPEN, 0};
    const checktable::SumResult result = checktable::file_sum(file);
    const bool closed = file.close();
    if (result.read_error || !closed) return {Verdict::CANT_READ, 0};
    return {Verdict::OK, result.sum};
}

std::string_view verdict_text(Verdict verdict) {
    // In the order of Verdict.
    static constexpr std::string_view TEXTS[] = {messages::VERIFY_OK, messages::VERIFY_CANT_OPEN,
                                                 messages::VERIFY_CANT_READ, messages::VERIFY_MISMATCH};
    return TEXTS[static_cast<std::uint8_t>(verdict)];
}

RunEnd verify_table(RunContext& context, const char* table_path, VerifyListener* listener) {
    Console& console = context.console;
    print_banner(console);

    checktable::BufferedStream table(context.machine, context.table_buffer);
    if (!table.open(table_path, dos::OPEN_READ)) {
        console.text(messages::ERROR_OPENING);
        console.text(table_path);
        console.text(messages::ERROR_OPENING_END);
        return RunEnd::STOPPED;
    }
    // A file that ends before the table shows at the count.
    (void)table.seek(dos::SEEK_FROM_START, context.database_offset);

    std::array<std::uint8_t, checktable::ChecksumTable::COUNT_SIZE> count_bytes{};
    if (table.read(count_bytes) != count_bytes.size() || table.eof()) {
        console.text(messages::NO_CHECKSUMS);
        return RunEnd::STOPPED;
    }
    checktable::ChecksumTable head;
    // Unsigned: a table of 32,768 records or more is checked too.
    head.count = dos::load_le16(count_bytes);
    if (head.count == 0) {
        console.text(messages::NOTHING_TO_DO);
        return RunEnd::STOPPED;
    }
    if (table.read(head.label) != head.label.size()) {
        console.text(messages::TABLE_CUT_SHORT);
        return RunEnd::STOPPED;
    }
    console.text(messages::CHECKING_FOR);
    console.text(head.label_text());
    console.text(messages::CHECKING_FOR_END);

    checktable::BufferedStream file(context.machine, context.file_buffer);
    std::array<std::uint8_t, checktable::ChecksumRecord::SIZE> record_bytes{};
    for (std::uint16_t index = 0; index != head.count; ++index) {
        if (table.read(record_bytes) != record_bytes.size()) {
            console.text(messages::TABLE_CUT_SHORT);
            return RunEnd::STOPPED;
        }
        const checktable::ChecksumRecord record = checktable::ChecksumRecord::decode(record_bytes);
        console.text(messages::CHECKING_FILE);
        console.padded(record.path_text(), 32);
        check_file(context, file, record, listener);
        console.text(messages::LINE_END);
    }
    return table.close() ? RunEnd::COMPLETED : RunEnd::STOPPED;
}

}  // namespace diskcheck
