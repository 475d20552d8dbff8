#include "tools/progress/progress_line.h"

#include <cstdio>

namespace progress {

std::string byte_size(std::uint64_t bytes) {
    static const char* const UNITS[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // 1023.96 KiB would print as "1024.0 KiB": move up before rounding does.
    while (value >= 1023.95 && unit + 1 < std::size(UNITS)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, UNITS[unit]);
    return text;
}

std::string progress_line(const std::string& label, std::uint64_t done, std::uint64_t total, double seconds) {
    if (done > total) done = total;
    const unsigned percent =
        total == 0 ? 100u
                   : static_cast<unsigned>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
    std::string line =
        label + " " + byte_size(done) + " of " + byte_size(total) + " (" + std::to_string(percent) + "%)";
    if (seconds >= 0.05) {
        line += ", " + byte_size(static_cast<std::uint64_t>(static_cast<double>(done) / seconds)) + "/s";
    }
    return line;
}

}  // namespace progress
