// The closing table of a benchmark: one row per path measured, one column
// per data set, each cell a median speed ratio or a figure, printed as a
// Markdown table so that it goes into a note as it is.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bench/peer/peer_run.h"

namespace peer_run {

class RatioTable {
  public:
    void set(const std::string& row, const std::string& column, const std::string& cell);
    void print(const std::string& title) const;

  private:
    std::vector<std::string> rows_;
    std::vector<std::string> columns_;
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::string>> cells_;
};

// "0.62", or "failed" when the runs did not all succeed.
std::string ratio_text(bool ok, double ratio);

// One path of a benchmark: our program and the peer it is timed against.
struct Pairing {
    std::string row;
    const Command& ours;
    const Command& peer;
};

// Measures each pairing (named row, column, size_text) and puts its median
// ratio of wall times in the table under column, the ratio of the median
// CPU times beside it; false when a run failed.
bool measure_rows(RatioTable& table, const std::string& column, const std::string& size_text,
                  std::span<const Pairing> pairings, int rounds, double bytes_per_run);

}  // namespace peer_run
