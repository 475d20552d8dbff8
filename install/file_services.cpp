#include "install/file_services.h"

#include "install/fatal_exit.h"

namespace install {

namespace {

// DOS hands out handles from a byte-wide table, so every handle it returns
// has a slot; one outside it names nothing rather than another file.
void remember_name(Context& ctx, std::uint16_t handle, Ref name) {
    if (handle < ctx.handle_names.size()) ctx.handle_names[handle] = name;
}

Ref name_of(const Context& ctx, std::uint16_t handle) {
    return handle < ctx.handle_names.size() ? ctx.handle_names[handle] : Ref{0};
}

[[noreturn]] void fail_on_handle(Context& ctx, std::uint16_t handle, Ref message) {
    ctx.data.set_word(ctx.layout.current_file_name, name_of(ctx, handle));
    fatal_exit(ctx, message);
}

// After a failed read or write the handle goes first; a failing close then
// must not hide the error that got us here.
[[noreturn]] void close_and_fail(Context& ctx, std::uint16_t handle, Ref message) {
    static_cast<void>(ctx.machine.close(handle));
    fail_on_handle(ctx, handle, message);
}

}  // namespace

std::uint16_t create_file(Context& ctx, Ref name) {
    ctx.data.set_word(ctx.layout.current_file_name, name);
    const dos::Result r = ctx.machine.create(ctx.data.text(name), 0);
    if (!r.ok()) fatal_exit(ctx, ctx.layout.msg_cant_create);
    remember_name(ctx, r.value, name);
    return r.value;
}

std::uint16_t open_file(Context& ctx, Ref name) {
    ctx.data.set_word(ctx.layout.current_file_name, name);
    const dos::Result r = ctx.machine.open(ctx.data.text(name), dos::OPEN_READ_WRITE);
    if (!r.ok()) fatal_exit(ctx, ctx.layout.msg_cant_open);
    remember_name(ctx, r.value, name);
    return r.value;
}

std::uint16_t read_file(Context& ctx, std::uint16_t handle, Buffer buffer) {
    const dos::Result r = ctx.machine.read(handle, buffer.for_dos());
    if (!r.ok()) close_and_fail(ctx, handle, ctx.layout.msg_read_error);
    return r.value;
}

void write_file(Context& ctx, std::uint16_t handle, ConstBuffer bytes) {
    const dos::Result r = ctx.machine.write(handle, bytes.for_dos());
    // A short write means the disk is full: going on would leave a cut file.
    if (!r.ok() || r.value != bytes.size()) close_and_fail(ctx, handle, ctx.layout.msg_write_error);
}

void close_file(Context& ctx, std::uint16_t handle) {
    const dos::Result r = ctx.machine.close(handle);
    if (!r.ok()) fail_on_handle(ctx, handle, ctx.layout.msg_cant_close);
}

void fail_read(Context& ctx, std::uint16_t handle) { close_and_fail(ctx, handle, ctx.layout.msg_read_error); }

void fail_write(Context& ctx, std::uint16_t handle) {
    close_and_fail(ctx, handle, ctx.layout.msg_write_error);
}

}  // namespace install
