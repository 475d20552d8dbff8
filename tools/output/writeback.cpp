#include "tools/output/writeback.h"

#include <fcntl.h>

#include <system_error>

namespace kt_output {

void Writeback::written(std::uint64_t end) {
#ifdef SYNC_FILE_RANGE_WRITE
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
#else
    (void)end;
#endif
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
#ifdef SYNC_FILE_RANGE_WRITE
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || written_ - started_ >= STEP; });
        if (stopping_) return;
        const std::uint64_t from = started_;
        const std::uint64_t to = written_;
        started_ = to;
        lock.unlock();
        // Its outcome is the sync's to report.
        ::sync_file_range(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from),
                          SYNC_FILE_RANGE_WRITE);
        lock.lock();
    }
#endif
}

}  // namespace kt_output
