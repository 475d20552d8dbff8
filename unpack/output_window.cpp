/*
 * Bytes gather from the front of the buffer, with used_ counting them, and leave through
 * write_out(), which sets used_ back to 0. put() and fill() call it only when another byte needs
 * room, so a window filled exactly stays put until then. The write mode decides whether
 * end_chunk() or finish() sends the remainder.
 */
#include "unpack/output_window.h"

namespace unpack {

void OutputWindow::put(ConstBuffer bytes) {
    // Most runs of the run layer hand on a byte or two: those go without
    // the block copy's set-up.
    constexpr std::size_t SHORT_RUN = 4;
    if (bytes.size() <= SHORT_RUN && buffer_.size() - used_ >= bytes.size()) {
        for (std::size_t i = 0; i < bytes.size(); ++i) buffer_.set(used_ + i, bytes[i]);
        used_ += bytes.size();
        return;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // During this write the sink may swap buffer_ through go_on_in(), so room and the place to
        // copy to are worked out afterwards.
        if (used_ == buffer_.size()) write_out();
        const std::size_t room = buffer_.size() - used_;
        const std::size_t rest = bytes.size() - done;
        const std::size_t part = rest < room ? rest : room;
        buffer_.copy_in(used_, bytes.subspan(done, part));
        used_ += part;
        done += part;
    }
}

void OutputWindow::fill(std::uint8_t value, std::size_t count) {
    while (count > 0) {
        if (used_ == buffer_.size()) write_out();
        const std::size_t room = buffer_.size() - used_;
        const std::size_t part = count < room ? count : room;
        buffer_.fill(used_, value, part);
        used_ += part;
        count -= part;
    }
}

void OutputWindow::end_chunk() {
    if (writes_ == Writes::WHOLE_WINDOWS) return;
    if (used_ > 0) {
        write_out();
    } else if (!wrote_in_chunk_) {
        sink_.write(buffer_.first(0));
    }
    wrote_in_chunk_ = false;
}

void OutputWindow::finish() {
    if (writes_ == Writes::WHOLE_WINDOWS && used_ > 0) write_out();
}

void OutputWindow::write_out() {
    if (writes_ == Writes::WHOLE_WINDOWS) {
        sink_.write(buffer_.first(used_));
        used_ = 0;
        return;
    }
    // With 70000 bytes held, PER_CHUNK makes writes of 32768, 32768 and 4464; in ONE_PER_CHUNK the
    // piece is all of used_, so the loop runs once.
    const std::size_t piece = writes_ == Writes::PER_CHUNK ? WRITE_SIZE : used_;
    for (std::size_t start = 0; start < used_; start += piece) {
        const std::size_t rest = used_ - start;
        sink_.write(buffer_.subspan(start, rest < piece ? rest : piece));
    }
    used_ = 0;
    wrote_in_chunk_ = true;
}

}  // namespace unpack
