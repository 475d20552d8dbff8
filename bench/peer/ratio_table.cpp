#include "bench/peer/ratio_table.h"

#include <algorithm>
#include <cstdio>

namespace peer_run {

namespace {

std::size_t index_of(std::vector<std::string>& names, const std::string& name) {
    const auto at = std::find(names.begin(), names.end(), name);
    if (at != names.end()) return static_cast<std::size_t>(at - names.begin());
    names.push_back(name);
    return names.size() - 1;
}

}  // namespace

void RatioTable::set(const std::string& row, const std::string& column, const std::string& cell) {
    const std::pair<std::size_t, std::size_t> at{index_of(rows_, row), index_of(columns_, column)};
    for (auto& [where, text] : cells_) {
        if (where == at) {
            text = cell;
            return;
        }
    }
    cells_.emplace_back(at, cell);
}

void RatioTable::print(const std::string& title) const {
    std::printf("\n%s\n\n| path |", title.c_str());
    for (const std::string& c : columns_) std::printf(" %s |", c.c_str());
    std::printf("\n|---|");
    for (std::size_t c = 0; c < columns_.size(); ++c) std::printf("---|");
    std::printf("\n");
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        std::printf("| %s |", rows_[r].c_str());
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            std::string text;
            for (const auto& [where, cell] : cells_) {
                if (where == std::pair{r, c}) text = cell;
            }
            std::printf(" %s |", text.c_str());
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

std::string ratio_text(bool ok, double ratio) {
    if (!ok) return "failed";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

bool measure_rows(RatioTable& table, const std::string& column, const std::string& size_text,
                  std::span<const Pairing> pairings, int rounds, double bytes_per_run) {
    bool ok = true;
    for (const Pairing& p : pairings) {
        const Comparison c =
            measure(p.row + ", " + column + ", " + size_text, p.ours, p.peer, rounds, bytes_per_run);
        std::string cell = ratio_text(c.ok, c.ratio.median);
        if (c.ok && c.our_cpu.median > 0)
            cell += " (CPU " + ratio_text(true, c.peer_cpu.median / c.our_cpu.median) + ")";
        table.set(p.row, column, cell);
        ok = ok && c.ok;
    }
    return ok;
}

}  // namespace peer_run
