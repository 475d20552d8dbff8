// An OutputFile written from whole windows on a thread of its own: the
// caller fills one window while the kernel copies the last into the file,
// and waits only when it is the faster. A device (/dev/null, a terminal)
// is written in turn, from the one window.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "tools/output/output_file.h"

namespace kt_output {

class WindowWriter {
  public:
    // `file` is created and stays until finish() has returned.
    WindowWriter(OutputFile& file, std::size_t window_size);
    WindowWriter(const WindowWriter&) = delete;
    WindowWriter& operator=(const WindowWriter&) = delete;
    ~WindowWriter();

    // The window to fill first.
    [[nodiscard]] std::span<std::uint8_t> first_window() const { return window(0); }
    // `bytes`, the start of the window last handed out, go to the file;
    // returns the window to fill next. A failed write is the file's to
    // report, at commit().
    std::span<std::uint8_t> hand_over(std::span<const std::uint8_t> bytes);
    // Waits until everything handed over is written; before the file is
    // committed.
    void finish();

  private:
    struct WindowDeleter {
        void operator()(std::uint8_t* bytes) const;
    };

    [[nodiscard]] std::span<std::uint8_t> window(unsigned index) const {
        return {windows_.get() + index * window_size_, window_size_};
    }
    void run();

    OutputFile& file_;
    std::size_t window_size_;
    std::unique_ptr<std::uint8_t, WindowDeleter> windows_;
    unsigned filling_ = 0;  // the window the caller has
    std::mutex mutex_;
    std::condition_variable changed_;
    std::span<const std::uint8_t> due_;  // handed over, not written yet
    bool writing_ = false;               // the thread has taken due_
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kt_output
