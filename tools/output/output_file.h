// A file written under a temporary name beside its own and renamed over it
// only by commit(): a run that fails before (bad input, a full disk, a
// kill) leaves whatever the name held. A temporary that was not committed
// is removed when the object goes, or by a signal that stops the process
// (see stop_cleanup.h); only a process killed outright leaves one behind,
// a hidden ".NAME.PID-N.tmp" that is never taken for NAME. A device or a
// pipe at the name (/dev/null, a terminal) is written to as it is.
//
// Failures are errno values, for the caller to word with the real name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kt_output {

class Writeback;

class OutputFile {
  public:
    enum class Existing { REPLACE, REFUSE };

    // Names the output; nothing is made until create(). A link to a file
    // is followed: the file it leads to is the one replaced. REFUSE: the
    // name must be free, at create() and at commit() (EEXIST).
    explicit OutputFile(const std::filesystem::path& path, Existing existing = Existing::REPLACE);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Makes the temporary: 0, or why not (the folder is missing, the name
    // is a folder, ...). A replaced file's permissions carry over.
    int create();
    // Buffered; false from the first failure on, which finish() and
    // commit() return.
    bool write(std::span<const std::uint8_t> bytes);
    // The modification time the file gets, in seconds since 1970.
    void set_time(std::int64_t seconds) { time_ = seconds; }
    // Writes out and syncs the data, then renames it into place: 0, or why
    // not, and then the name holds what it held. It is the run's result: a
    // stop during the rename is held off until it is done, and one from
    // then on ends the process with status 0 (see stop_cleanup.h).
    int commit();
    // All of commit() but the rename, for outputs put in place together:
    // once every one is finished, only renames are left to fail.
    int finish();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // Created as a temporary to be renamed over the name, rather than a
    // device written as it is.
    [[nodiscard]] bool replaces_file() const { return !temporary_.empty(); }

  private:
    bool flush();
    bool write_out(std::span<const std::uint8_t> bytes);
    void discard();

    Existing existing_;
    std::filesystem::path path_;       // as given, for messages
    std::filesystem::path target_;     // the name renamed over
    std::filesystem::path temporary_;  // empty when there is none
    std::intptr_t fd_ = -1;            // a kt_system::Handle
    int error_ = 0;
    bool finished_ = false;
    int cleanup_slot_ = -1;
    std::uint64_t written_ = 0;             // bytes written to fd_
    std::unique_ptr<Writeback> writeback_;  // a temporary's
    std::optional<std::int64_t> time_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace kt_output
