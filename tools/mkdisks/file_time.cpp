#include "tools/mkdisks/file_time.h"

#include <chrono>
#include <string>

#include "tools/mkdisks/error.h"

namespace mkdisks {

namespace {

// 2107-12-31 23:59:58 UTC, the last time DOS records.
constexpr std::int64_t LAST_DOS_TIME = 4354819198;

}  // namespace

std::int64_t file_time(const char* source_date_epoch) {
    if (source_date_epoch == nullptr || *source_date_epoch == '\0') return DEFAULT_FILE_TIME;
    const std::string text(source_date_epoch);
    // Eighteen digits and fewer always fit; more is no date anyone means.
    if (text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        throw Error("SOURCE_DATE_EPOCH=" + text + " is not a whole number of seconds since 1970.");
    }
    return std::stoll(text);
}

dos::fat::Stamp dos_stamp(std::int64_t seconds) {
    if (seconds < DEFAULT_FILE_TIME) seconds = DEFAULT_FILE_TIME;
    if (seconds > LAST_DOS_TIME) seconds = LAST_DOS_TIME;
    // UTC by the calendar alone, the same on every host.
    const std::chrono::sys_days day{std::chrono::days{seconds / 86400}};
    const std::chrono::year_month_day date{day};
    const int second_of_day = static_cast<int>(seconds % 86400);
    const int hour = second_of_day / 3600;
    const int minute = second_of_day / 60 % 60;
    const int second = second_of_day % 60;
    return {static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2)),
            static_cast<std::uint16_t>(((static_cast<int>(date.year()) - 1980) << 9) |
                                       (static_cast<int>(static_cast<unsigned>(date.month())) << 5) |
                                       static_cast<int>(static_cast<unsigned>(date.day())))};
}

}  // namespace mkdisks
