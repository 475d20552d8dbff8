// A buffered binary stream over a DOS handle, with the C runtime's two
// sticky indicators. The end-of-file indicator is set only by a read that
// finds no data at all: the checksum rule depends on exactly that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dos/machine.h"

namespace checktable {

class BufferedStream {
  public:
    // The buffer belongs to the caller, so a DOS build can place it where
    // it likes; it must outlive the stream. A read fills as much of it as
    // one DOS read takes (65,535 bytes), on the host all of it at once
    // (fill_buffer).
    BufferedStream(dos::Machine& machine, std::span<std::uint8_t> buffer);
    ~BufferedStream();
    BufferedStream(const BufferedStream&) = delete;
    BufferedStream& operator=(const BufferedStream&) = delete;

    [[nodiscard]] bool open(const char* path, std::uint8_t access_mode);
    [[nodiscard]] bool create(const char* path);
    // Creates a file under a name no file of the directory holds (5Ah):
    // path is the directory, ending in a backslash, with room behind it for
    // the name, which the machine appends.
    [[nodiscard]] bool create_unique(std::span<char> path);
    // Writes out what is buffered, then closes; false when either failed.
    bool close();
    [[nodiscard]] bool is_open() const { return open_; }

    // One byte; false at the end of the file or on a read error, leaving
    // byte as it was.
    bool get(std::uint8_t& byte) {
        if (next_ == end_ && !refill()) {
            return false;
        }
        byte = buffer_[next_++];
        return true;
    }
    // Everything read ahead and not yet taken, refilling first when nothing
    // is; empty at the end of the file or on a read error. The bytes count
    // as read and stay valid until the next call on the stream.
    std::span<const std::uint8_t> take_buffered() {
        if (next_ == end_ && !refill()) {
            return {};
        }
        const std::span<const std::uint8_t> bytes = buffer_.subspan(next_, end_ - next_);
        next_ = end_;
        return bytes;
    }
    // For a reader that takes the rest of the file itself (the host's
    // bulk read): what was read ahead, handed over as read, or false when
    // the stream cannot read on. The handle's position is then where the
    // rest begins; the reader may read through buffer() once it is done
    // with `ahead`, which lies in it, and tells rest_read how it ended.
    [[nodiscard]] bool take_rest(std::span<const std::uint8_t>& ahead);
    // Sets the end-of-file indicator, as the read that finds nothing does,
    // or the error indicator.
    void rest_read(bool ok);
    // As many bytes as the file still holds, up to bytes.size().
    std::size_t read(std::span<std::uint8_t> bytes);
    // Buffered; a failure shows in error() now or at the next flush.
    void write(std::span<const std::uint8_t> bytes);
    bool flush();
    // Writes out or drops what is buffered and clears the end-of-file
    // indicator, like fseek.
    dos::SeekResult seek(std::uint8_t origin, std::int32_t offset);

    [[nodiscard]] bool eof() const { return eof_; }
    [[nodiscard]] bool error() const { return error_; }

    [[nodiscard]] dos::Machine& machine() const { return machine_; }
    [[nodiscard]] std::uint16_t handle() const { return handle_; }
    [[nodiscard]] std::span<std::uint8_t> buffer() const { return buffer_; }

  private:
    // Takes the handle of a successful open or create, empty and at its start.
    bool adopt(dos::Result result);
    bool refill();
    void drop_read_ahead();

    dos::Machine& machine_;
    std::span<std::uint8_t> buffer_;
    std::uint16_t handle_ = 0;
    bool open_ = false;
    bool eof_ = false;
    bool error_ = false;
    // Read-ahead bytes are buffer_[next_, end_); pending writes are
    // buffer_[0, pending_). Only one of the two is ever in use.
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    std::size_t pending_ = 0;
};

// How a refill reads into the stream's buffer: one 3Fh call in the DOS
// build (checktable/msdos/), all of the buffer at once through the host
// machine's bulk read on the host (checktable/host/). False when the read
// failed; otherwise count is what it gave, 0 at the end of the file.
[[nodiscard]] bool fill_buffer(dos::Machine& machine, std::uint16_t handle, std::span<std::uint8_t> buffer,
                               std::size_t& count);

}  // namespace checktable
