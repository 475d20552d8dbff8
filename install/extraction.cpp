#include "install/extraction.h"

#include "install/bulk_moves.h"
#include "install/fatal_exit.h"
#include "install/file_services.h"
#include "install/messages.h"
#include "unpack/output_window.h"
#include "unpack/packed_stream.h"

namespace install {

namespace {

// KORVAL.DAT through the file services, which end the program on a failed
// read, with the stage's progress mark before every read.
class PackedFile final : public unpack::PackedInput {
  public:
    PackedFile(Context& ctx, std::uint16_t handle) : ctx_(ctx), handle_(handle) {}

    std::uint16_t read(Buffer into) override { return read_file(ctx_, handle_, into); }
    void seek(std::uint32_t position) override {
        static_cast<void>(
            ctx_.machine.seek(handle_, dos::SEEK_FROM_START, static_cast<std::int32_t>(position)));
    }
    void before_chunk() override { print_message(ctx_, ctx_.layout.progress_mark); }

  private:
    Context& ctx_;
    std::uint16_t handle_;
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

// What was decoded before damage showed stays in KORVAL.LFF. INSTALL.EXE
// writes each chunk's output at its end in pieces of 32,768 bytes; a build
// may write in bulk instead, with the same marks and bytes.
void extract_packed_file(Context& ctx, std::uint16_t packed, std::uint16_t output) {
    const BulkEnd bulk = extract_in_bulk(ctx, packed, output);
    if (bulk == BulkEnd::END_CODE) return;
    if (bulk == BulkEnd::DAMAGED) bad_packed_data(ctx, packed);
    PackedFile input(ctx, packed);
    FileSink sink(ctx, output);
    unpack::OutputWindow window(ctx.buffers.output_area(), sink);
    if (unpack::unpack_stream(input, ctx.buffers.read_buffer(), ctx.unpacker, window) !=
        unpack::StreamEnd::END_CODE)
        bad_packed_data(ctx, packed);
}

}  // namespace install
