// Starts the disk's writeback of a file being written, on a thread of its
// own, so that the writer goes on while the kernel hands the pages to the
// disk and the sync before a rename has little left to wait for. Only a
// start: the sync still waits for it all, and says whether it failed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kt_output {

class Writeback {
  public:
    // How much is written between two starts.
    static constexpr std::uint64_t STEP = std::uint64_t{1} << 20;

    explicit Writeback(std::intptr_t handle) : handle_(handle) {}  // a kt_system::Handle
    Writeback(const Writeback&) = delete;
    Writeback& operator=(const Writeback&) = delete;
    ~Writeback() { stop(); }

    // The first `end` bytes of the file are written.
    void written(std::uint64_t end);
    // Waits for the thread, if there is one; before the file is synced or
    // closed.
    void stop();

  private:
    void run();

    std::intptr_t handle_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t written_ = 0;  // the file's end as the writer has it
    std::uint64_t started_ = 0;  // its writeback is started up to here
    bool stopping_ = false;
    bool no_thread_ = false;  // the system would not start one
    std::thread thread_;
};

}  // namespace kt_output
