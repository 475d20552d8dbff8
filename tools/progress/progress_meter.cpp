#include "tools/progress/progress_meter.h"

#include "tools/progress/progress_line.h"
#include "tools/system/system_calls.h"

namespace progress {

namespace {

// Columns of the terminal, or 80 when it does not say.
std::size_t terminal_width(int fd) {
    const int columns = kt_system::terminal_columns(kt_system::standard_handle(fd));
    return columns > 0 ? static_cast<std::size_t>(columns) : 80;
}

}  // namespace

Meter::Meter(std::string label, std::uint64_t total, const MeterOptions& options)
    : label_(std::move(label)),
      total_(total),
      options_(options),
      enabled_(total >= options.min_total && kt_system::is_terminal(kt_system::standard_handle(options.fd))),
      start_(Clock::now()) {}

Meter::~Meter() { finish(); }

void Meter::update(std::uint64_t done) {
    std::uint64_t seen = done_.load(std::memory_order_relaxed);
    while (done > seen && !done_.compare_exchange_weak(seen, done, std::memory_order_relaxed)) {
    }
    maybe_draw();
}

void Meter::add(std::uint64_t bytes) {
    done_.fetch_add(bytes, std::memory_order_relaxed);
    maybe_draw();
}

void Meter::maybe_draw() {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < options_.first_draw_after) return;
    // A thread that finds another drawing leaves it to that one.
    std::unique_lock lock(drawing_, std::try_to_lock);
    if (!lock.owns_lock() || finished_) return;
    if (drawn_ && now - last_draw_ < options_.redraw_every) return;

    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = progress_line(label_, done_.load(std::memory_order_relaxed), total_, seconds);
    // The last column would wrap on some terminals, and a wrapped line
    // cannot be taken back with a carriage return.
    const std::size_t width = terminal_width(options_.fd) - 1;
    if (line.size() > width) line.resize(width);
    const std::size_t shown = line.size();
    if (shown < drawn_width_) line.append(drawn_width_ - shown, ' ');
    write_all("\r" + line);
    drawn_ = true;
    drawn_width_ = shown;
    last_draw_ = now;
}

void Meter::finish() {
    const std::lock_guard lock(drawing_);
    if (finished_) return;
    finished_ = true;
    if (drawn_) write_all("\r" + std::string(drawn_width_, ' ') + "\r");
}

void Meter::write_all(const std::string& text) const {
    // A terminal that will not take the line is no reason to stop the work.
    kt_system::write_all(kt_system::standard_handle(options_.fd),
                         {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace progress
