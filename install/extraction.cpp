#include "install/extraction.h"

#include <array>

#include "install/fatal_exit.h"
#include "install/file_services.h"
#include "install/messages.h"
#include "unpack/output_window.h"
#include "unpack/packed_stream.h"

namespace install {

namespace {

#if KT_HOST_FAST_PATH
// The host's writes of KORVAL.LFF (ChunkWrites::GATHERED): the output of
// many chunks goes out in one write of the output area, and the mark of
// each chunk waits until the output of the chunks before it is written.
// When a write comes out short, the marks shown are those of the chunks
// that begin at or before the first byte that did not fit: the marks the
// writes at every chunk's end would have shown before theirs failed.
class GatheredOutput final : public unpack::OutputSink {
  public:
    GatheredOutput(Context& ctx, std::uint16_t handle) : ctx_(ctx), handle_(handle) {}

    void attach(unpack::OutputWindow& window) { window_ = &window; }

    // Before each read: the chunk begins behind what the window holds.
    void chunk_begins() {
        if (waiting_ == starts_.size()) write_pending();
        starts_[waiting_++] = written_ + (ctx_.buffers.output_area().size() - window_->room().size());
        show_marks();
    }

    void write(ConstBuffer bytes) override {
        const dos::Machine::BlockWrite w = ctx_.machine.write_block(handle_, bytes.for_dos());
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
    std::uint16_t handle_;
    unpack::OutputWindow* window_ = nullptr;
    std::uint64_t written_ = 0;
    // Where the waiting chunks began in the output; a chunk that finds no
    // room here has what waits written first.
    std::array<std::uint64_t, 64> starts_{};
    std::size_t waiting_ = 0;
};
#endif

// KORVAL.DAT through the file services, which end the program on a failed
// read, with the stage's progress mark before every read; on the host the
// output gathered and its marks go first.
class PackedFile final : public unpack::PackedInput {
  public:
#if KT_HOST_FAST_PATH
    PackedFile(Context& ctx, std::uint16_t handle, GatheredOutput* gathered = nullptr)
        : ctx_(ctx), handle_(handle), gathered_(gathered) {}
#else
    PackedFile(Context& ctx, std::uint16_t handle) : ctx_(ctx), handle_(handle) {}
#endif

    std::uint16_t read(Buffer into) override {
#if KT_HOST_FAST_PATH
        if (gathered_ != nullptr) {
            const dos::Result r = ctx_.machine.read(handle_, into.for_dos());
            if (r.ok()) return r.value;
            gathered_->write_pending();
            fail_read(ctx_, handle_);
        }
#endif
        return read_file(ctx_, handle_, into);
    }
    void seek(std::uint32_t position) override {
        static_cast<void>(
            ctx_.machine.seek(handle_, dos::SEEK_FROM_START, static_cast<std::int32_t>(position)));
    }
    void before_chunk() override {
#if KT_HOST_FAST_PATH
        if (gathered_ != nullptr) {
            gathered_->chunk_begins();
            return;
        }
#endif
        print_message(ctx_, ctx_.layout.progress_mark);
    }

  private:
    Context& ctx_;
    std::uint16_t handle_;
#if KT_HOST_FAST_PATH
    GatheredOutput* gathered_;
#endif
};

// The decoder's writes go to KORVAL.LFF through the file service, which
// ends the program on a failed or short write.
class FileSink final : public unpack::OutputSink {
  public:
    FileSink(Context& ctx, std::uint16_t handle) : ctx_(ctx), handle_(handle) {}
    void write(ConstBuffer bytes) override { write_file(ctx_, handle_, bytes); }

  private:
    Context& ctx_;
    std::uint16_t handle_;
};

// Damage is reported like the other file errors, naming KORVAL.DAT.
[[noreturn]] void bad_packed_data(Context& ctx, std::uint16_t packed) {
    const Ref name = packed < ctx.handle_names.size() ? ctx.handle_names[packed] : Ref{0};
    ctx.data.set_word(ctx.layout.current_file_name, name);
    fatal_exit(ctx, ctx.layout.msg_bad_packed);
}

}  // namespace

void locate_packed_stream(Context& ctx, std::uint16_t packed) {
    PackedFile input(ctx, packed);
    unpack::StreamPosition where;
    const Buffer field = ctx.data.from(ctx.layout.header_buffer).first(unpack::HEADER_FIELD_SIZE);
    // A KORVAL.DAT too short for its header fields holds no stream at all.
    if (!unpack::locate_packed_stream(input, field, where)) bad_packed_data(ctx, packed);
}

// What was decoded before damage showed stays in KORVAL.LFF.
void extract_packed_file(Context& ctx, std::uint16_t packed, std::uint16_t output) {
#if KT_HOST_FAST_PATH
    if (ctx.chunk_writes == ChunkWrites::GATHERED) {
        GatheredOutput gathered(ctx, output);
        unpack::OutputWindow window(ctx.buffers.output_area(), gathered,
                                    unpack::OutputWindow::Writes::WHOLE_WINDOWS);
        gathered.attach(window);
        PackedFile input(ctx, packed, &gathered);
        const unpack::StreamEnd end =
            unpack::unpack_stream(input, ctx.buffers.read_buffer(), ctx.unpacker, window);
        gathered.write_pending();
        if (end != unpack::StreamEnd::END_CODE) bad_packed_data(ctx, packed);
        return;
    }
#endif
    PackedFile input(ctx, packed);
    FileSink sink(ctx, output);
    unpack::OutputWindow window(ctx.buffers.output_area(), sink);
    if (unpack::unpack_stream(input, ctx.buffers.read_buffer(), ctx.unpacker, window) !=
        unpack::StreamEnd::END_CODE)
        bad_packed_data(ctx, packed);
}

}  // namespace install
