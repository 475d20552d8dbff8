#include "tools/mkdisks/file_time.h"

#include <ctime>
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
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {
        static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2)),
        static_cast<std::uint16_t>(((tm.tm_year + 1900 - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday)};
}

}  // namespace mkdisks
