/*
 * Collects output in the caller's buffer and passes it to the sink in pieces of at most
 * WRITE_SIZE. put() and fill() split their input at the window's end and write out only when more
 * bytes meet a full window, so a window filled exactly waits for the next call or for end_chunk().
 */
#include "install/unpack/output_window.h"

#include "install/unpack/byte_copy.h"

namespace unpack {

void OutputWindow::put(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        if (used_ == buffer_.size()) write_out();
        std::size_t room = buffer_.size() - used_;
        std::size_t part = count < room ? count : room;
        copy_bytes(buffer_.data() + used_, bytes, part);
        used_ += part;
        bytes += part;
        count -= part;
    }
}

void OutputWindow::fill(std::uint8_t value, std::size_t count) {
    while (count > 0) {
        if (used_ == buffer_.size()) write_out();
        std::size_t room = buffer_.size() - used_;
        std::size_t part = count < room ? count : room;
        fill_bytes(buffer_.data() + used_, value, part);
        used_ += part;
        count -= part;
    }
}

void OutputWindow::end_chunk() {
    if (used_ > 0) {
        write_out();
    } else if (!wrote_in_chunk_) {
        sink_.write(buffer_.first(0));
    }
    wrote_in_chunk_ = false;
}

// A full window is a multiple of WRITE_SIZE, so a shorter last piece comes only from end_chunk().
void OutputWindow::write_out() {
    for (std::size_t start = 0; start < used_; start += WRITE_SIZE) {
        std::size_t rest = used_ - start;
        sink_.write(buffer_.subspan(start, rest < WRITE_SIZE ? rest : WRITE_SIZE));
    }
    used_ = 0;
    wrote_in_chunk_ = true;
}

}  // namespace unpack
