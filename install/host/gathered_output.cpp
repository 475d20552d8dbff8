#include "install/host/gathered_output.h"

#include <array>
#include <cstddef>

#include "install/file_services.h"
#include "install/messages.h"
#include "unpack/output_window.h"
#include "unpack/packed_stream.h"

namespace install {

namespace {

// The output of many chunks goes out in one write of the output area. When
// a write comes out short, the marks shown are those of the chunks that
// begin at or before the first byte that did not fit: the marks the writes
// at every chunk's end would have shown before theirs failed.
class GatheredOutput final : public unpack::OutputSink {
  public:
    GatheredOutput(Context& ctx, dos::host::BulkIo& bulk, std::uint16_t handle)
        : ctx_(ctx), bulk_(bulk), handle_(handle) {}

    void attach(unpack::OutputWindow& window) { window_ = &window; }

    // Before each read: the chunk begins behind what the window holds.
    void chunk_begins() {
        if (waiting_ == starts_.size()) write_pending();
        starts_[waiting_++] = written_ + (ctx_.buffers.output_area().size() - window_->room().size());
        show_marks();
    }

    void write(ConstBuffer bytes) override {
        const dos::host::BlockWrite w = bulk_.write_block(handle_, bytes.for_dos());
        written_ += w.carry ? 0 : w.count;
        // After a short write, written_ is where the first byte missing
        // lies: the chunk that holds it is the one whose write failed.
        show_marks();
        if (w.carry || w.count != bytes.size()) fail_write(ctx_, handle_);
    }

    // Everything decoded goes out, and every mark waiting for it is shown.
    void write_pending() {
        window_->finish();
        show_marks();
    }

  private:
    // The marks of the waiting chunks that begin at or before written_.
    void show_marks() {
        std::size_t shown = 0;
        while (shown < waiting_ && starts_[shown] <= written_) {
            print_message(ctx_, ctx_.layout.progress_mark);
            ++shown;
        }
        if (shown == 0) return;
        for (std::size_t i = shown; i < waiting_; ++i) starts_[i - shown] = starts_[i];
        waiting_ -= shown;
    }

    Context& ctx_;
    dos::host::BulkIo& bulk_;
    std::uint16_t handle_;
    unpack::OutputWindow* window_ = nullptr;
    std::uint64_t written_ = 0;
    // Where the waiting chunks began in the output; a chunk that finds no
    // room here has what waits written first.
    std::array<std::uint64_t, 64> starts_{};
    std::size_t waiting_ = 0;
};

// KORVAL.DAT, the output gathered and its marks before a failed read ends
// the program.
class GatheredInput final : public unpack::PackedInput {
  public:
    GatheredInput(Context& ctx, std::uint16_t handle, GatheredOutput& gathered)
        : ctx_(ctx), handle_(handle), gathered_(gathered) {}

    std::uint16_t read(Buffer into) override {
        const dos::Result r = ctx_.machine.read(handle_, into.for_dos());
        if (r.ok()) return r.value;
        gathered_.write_pending();
        fail_read(ctx_, handle_);
    }
    void seek(std::uint32_t position) override {
        static_cast<void>(
            ctx_.machine.seek(handle_, dos::SEEK_FROM_START, static_cast<std::int32_t>(position)));
    }
    void before_chunk() override { gathered_.chunk_begins(); }

  private:
    Context& ctx_;
    std::uint16_t handle_;
    GatheredOutput& gathered_;
};

}  // namespace

unpack::StreamEnd extract_gathered(Context& ctx, dos::host::BulkIo& bulk, std::uint16_t packed,
                                   std::uint16_t output) {
    GatheredOutput gathered(ctx, bulk, output);
    unpack::OutputWindow window(ctx.buffers.output_area(), gathered,
                                unpack::OutputWindow::Writes::WHOLE_WINDOWS);
    gathered.attach(window);
    GatheredInput input(ctx, packed, gathered);
    const unpack::StreamEnd end =
        unpack::unpack_stream(input, ctx.buffers.read_buffer(), ctx.unpacker, window);
    gathered.write_pending();
    return end;
}

}  // namespace install
