// The text of one progress line: what is being done, bytes done of the
// total, the share done and the rate so far.
#pragma once

#include <cstdint>
#include <string>

namespace progress {

// 1536 -> "1.5 KiB"; below 1 KiB in plain bytes.
std::string byte_size(std::uint64_t bytes);

// "packing 12.0 MiB of 1.0 GiB (1%), 40.0 MiB/s"; the rate is left out
// until there has been time to measure one.
std::string progress_line(const std::string& label, std::uint64_t done, std::uint64_t total, double seconds);

}  // namespace progress
