// The closing table of a benchmark: one row per path measured, one column
// per data set, each cell a median speed ratio or a figure, printed as a
// Markdown table so that it goes into a note as it is.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

}  // namespace peer_run
