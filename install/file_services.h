// The five file services. Each returns only on success; a failure prints
// its message naming the file and leaves through fatal_exit.
#pragma once

#include <cstdint>

#include "install/context.h"
#include "unpack/buffer_span.h"

namespace install {

std::uint16_t create_file(Context& ctx, Ref name);
std::uint16_t open_file(Context& ctx, Ref name);
std::uint16_t read_file(Context& ctx, std::uint16_t handle, Buffer buffer);
void write_file(Context& ctx, std::uint16_t handle, ConstBuffer bytes);
void close_file(Context& ctx, std::uint16_t handle);

// How read_file and write_file fail, for a stage that made the call to the
// machine itself: the handle is closed, then the message names its file.
[[noreturn]] void fail_read(Context& ctx, std::uint16_t handle);
[[noreturn]] void fail_write(Context& ctx, std::uint16_t handle);

}  // namespace install
