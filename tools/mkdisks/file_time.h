// The one time every file of a set carries, in its images and its folders,
// so that the same inputs make the same set to the byte: SOURCE_DATE_EPOCH
// when it is set (the reproducible-builds convention), else
// DEFAULT_FILE_TIME; never the times of the host's files.
#pragma once

#include <cstdint>

#include "dos/host/fat/volume.h"

namespace mkdisks {

// 1980-01-01 00:00:00 UTC: the first moment a DOS directory can record.
inline constexpr std::int64_t DEFAULT_FILE_TIME = 315532800;

// Seconds since 1970 from the variable's value (null or empty: not set).
// Throws Error unless it is a whole number of seconds, as the convention
// asks.
std::int64_t file_time(const char* source_date_epoch);

// The DOS time and date words of that moment in UTC, which needs no time
// zone to reproduce; moments DOS cannot record become its first or last.
dos::fat::Stamp dos_stamp(std::int64_t seconds);

}  // namespace mkdisks
