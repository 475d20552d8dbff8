// A one-line progress indicator for long work: on a terminal it shows the
// bytes done, the total and the rate, redrawn in place, and erases itself
// at the end. On a redirected stream, or for small or quick work, it
// writes nothing at all, so logs and pipes get only the tool's own output.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace progress {

struct MeterOptions {
    int fd = 2;  // standard error; on Windows the standard stream of that number
    std::uint64_t min_total = std::uint64_t{1} << 20;  // smaller work shows nothing
    // Work done within this time shows nothing either: no flicker.
    std::chrono::milliseconds first_draw_after{300};
    std::chrono::milliseconds redraw_every{100};
};

// update() and add() may be called from several threads at once.
class Meter {
  public:
    Meter(std::string label, std::uint64_t total, const MeterOptions& options = {});
    ~Meter();
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    // Bytes done so far; a figure below an earlier one is ignored.
    void update(std::uint64_t done);
    void add(std::uint64_t bytes);
    // Erases the line; nothing is drawn after it.
    void finish();

  private:
    using Clock = std::chrono::steady_clock;

    void maybe_draw();
    void write_all(const std::string& text) const;

    const std::string label_;
    const std::uint64_t total_;
    const MeterOptions options_;
    const bool enabled_;  // a terminal, and work large enough to show
    const Clock::time_point start_;
    std::atomic<std::uint64_t> done_{0};

    std::mutex drawing_;  // guards what follows
    bool finished_ = false;
    bool drawn_ = false;
    std::size_t drawn_width_ = 0;
    Clock::time_point last_draw_{};
};

}  // namespace progress
