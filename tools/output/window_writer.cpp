#include "tools/output/window_writer.h"

#include <new>
#include <system_error>

namespace kt_output {

namespace {

// The kernel copies from whole pages fastest.
constexpr std::align_val_t PAGE{4096};

}  // namespace

void WindowWriter::WindowDeleter::operator()(std::uint8_t* bytes) const { ::operator delete(bytes, PAGE); }

WindowWriter::WindowWriter(OutputFile& file, std::size_t window_size)
    : file_(file),
      window_size_(window_size),
      windows_(static_cast<std::uint8_t*>(::operator new(2 * window_size, PAGE))) {
    // A device takes its writes at once: a thread would only add the
    // hand-overs.
    if (!file.replaces_file()) return;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // Without a thread the windows are written in turn.
    }
}

WindowWriter::~WindowWriter() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::span<std::uint8_t> WindowWriter::hand_over(std::span<const std::uint8_t> bytes) {
    if (!thread_.joinable()) {
        file_.write(bytes);
        return window(filling_);
    }
    {
        // The other window is free once the write handed over last is done.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return due_.empty() && !writing_; });
        due_ = bytes;
    }
    changed_.notify_all();
    filling_ ^= 1u;
    return window(filling_);
}

void WindowWriter::finish() {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return due_.empty() && !writing_; });
}

void WindowWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !due_.empty(); });
        if (due_.empty()) return;  // stopping, with nothing left to write
        const std::span<const std::uint8_t> bytes = due_;
        writing_ = true;
        due_ = {};
        lock.unlock();
        file_.write(bytes);
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

}  // namespace kt_output
