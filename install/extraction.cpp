#include "install/extraction.h"

#include <span>

#include "install/fatal_exit.h"
#include "install/file_services.h"
#include "install/messages.h"
#include "install/unpack/output_window.h"
#include "install/unpack/unpacker.h"

namespace install {

namespace {

constexpr std::uint16_t HEADER_SIZE = 4;

// The decoder's writes go to KORVAL.LFF through the file service, which
// ends the program on a failed or short write.
class FileSink final : public unpack::OutputSink {
  public:
    FileSink(Context& ctx, std::uint16_t handle) : ctx_(ctx), handle_(handle) {}
    void write(std::span<const std::uint8_t> bytes) override { write_file(ctx_, handle_, bytes); }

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

// A KORVAL.DAT too short for its header fields holds no stream at all.
void read_header_field(Context& ctx, std::uint16_t packed) {
    const std::span<std::uint8_t> field = ctx.data.from(ctx.layout.header_buffer).first(HEADER_SIZE);
    if (read_file(ctx, packed, field) < HEADER_SIZE) bad_packed_data(ctx, packed);
}

}  // namespace

void locate_packed_stream(Context& ctx, std::uint16_t packed) {
    const Ref header = ctx.layout.header_buffer;
    read_header_field(ctx, packed);
    const std::uint16_t locator = ctx.data.word(header);
    // Formed in 16 bits, as the original's one register held it.
    const std::uint16_t field_at = static_cast<std::uint16_t>(locator * 16u + 8u);
    static_cast<void>(ctx.machine.seek(packed, dos::SEEK_FROM_START, field_at));
    read_header_field(ctx, packed);
    const std::uint32_t stream_at = static_cast<std::uint32_t>(ctx.data.word(header)) |
                                    static_cast<std::uint32_t>(ctx.data.word(static_cast<Ref>(header + 2)))
                                        << 16;
    static_cast<void>(ctx.machine.seek(packed, dos::SEEK_FROM_START, static_cast<std::int32_t>(stream_at)));
}

void extract_packed_file(Context& ctx, std::uint16_t packed, std::uint16_t output) {
    FileSink sink(ctx, output);
    unpack::OutputWindow window(ctx.buffers.copy_buffer, sink);
    unpack::Unpacker unpacker;
    const std::span<std::uint8_t> read_buffer(ctx.buffers.read_buffer);
    for (;;) {
        print_message(ctx, ctx.layout.progress_mark);
        const std::uint16_t count = read_file(ctx, packed, read_buffer);
        if (count == 0) {
            // The file may end between constructs, not inside one.
            if (!unpacker.ends_cleanly()) bad_packed_data(ctx, packed);
            return;
        }
        const unpack::FeedResult result = unpacker.feed(read_buffer.first(count), window);
        // What was decoded before a loop showed up stays in KORVAL.LFF.
        window.end_chunk();
        if (result == unpack::FeedResult::LOOPING) bad_packed_data(ctx, packed);
        if (result == unpack::FeedResult::ENDED) return;
    }
}

}  // namespace install
