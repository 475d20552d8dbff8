// Temporaries that a signal stopping the process (an interrupt, SIGTERM,
// SIGHUP, SIGQUIT, a CPU or file size limit; on Windows Ctrl-C, Ctrl-Break
// and the console's closing) removes before the process ends of that
// signal, so that a stopped run leaves nothing half-made
// behind. Only what cannot be caught (SIGKILL, a crash) leaves them. Once
// the run's result is in place, a stop that comes after ends the process
// with status 0 instead: the status says whether the new output is there.
//
// The one state of these tools that outlives a call: a signal handler can
// reach nothing else. It holds at most STOP_CLEANUP_SLOTS names; a name
// beyond that is still removed by its owner on every other way out.
#pragma once

#include <cstdint>
#include <filesystem>

namespace kt_output {

inline constexpr int STOP_CLEANUP_SLOTS = 32;

class StopCleanup {
  public:
    enum class Kind { FILE, FOLDER };  // a folder's files and folders go with it

    // Remembers the temporary until forget(); the handlers are set up at
    // the first call, where a signal is not ignored already.
    static int remember(const std::filesystem::path& temporary, Kind kind);
    // Takes a slot that remember() returned; -1 is no slot.
    static void forget(int slot);

    // The run's result is in place (called while the signals are held):
    // from now on a stop removes what is left, then ends the process with
    // EXIT_DONE. A temporary remembered later makes the run unfinished
    // again.
    static void result_in_place();

    // Holds the stopping signals off while it lives, so that none falls
    // between making a temporary and remembering it: one that comes is
    // taken when the hold ends.
    class Hold {
      public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        // What the hold puts back: the signal mask it found (POSIX).
        alignas(std::uint64_t) unsigned char saved_[128];
    };
};

}  // namespace kt_output
