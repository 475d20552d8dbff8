#include "tools/output/writeback.h"

#include <system_error>

#include "tools/system/system_calls.h"

namespace kt_output {

void Writeback::written(std::uint64_t end) {
    if (!kt_system::writes_back_early()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        written_ = end;
        if (written_ - started_ < STEP) return;
    }
    // A small file never has a thread; without one the sync does it all.
    if (!thread_.joinable() && !no_thread_) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            no_thread_ = true;
        }
    }
    wake_.notify_one();
}

void Writeback::stop() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    stopping_ = false;
}

void Writeback::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || written_ - started_ >= STEP; });
        if (stopping_) return;
        const std::uint64_t from = started_;
        const std::uint64_t to = written_;
        started_ = to;
        lock.unlock();
        // Its outcome is the sync's to report.
        kt_system::start_writeback(handle_, from, to - from);
        lock.lock();
    }
}

}  // namespace kt_output
