/*
 * Keeps the user's video mode in the install data, switches to 80-column text where needed and
 * puts the old mode back. save_video_mode() must run first, since set_text_mode() judges by the
 * saved byte and does not ask the machine.
 */
#include "install/video.h"

namespace install {

namespace {
constexpr std::uint8_t MODE_TEXT_80_GREY = 2;
constexpr std::uint8_t MODE_TEXT_80_COLOUR = 3;
}  // namespace

void save_video_mode(Context& ctx) {
    ctx.data.set_byte(ctx.layout.saved_video_mode, ctx.machine.get_video_mode());
}

void set_text_mode(Context& ctx) {
    const std::uint8_t mode = ctx.data.byte(ctx.layout.saved_video_mode);
    // Either 80-column text mode will do; leave the user's screen alone then.
    if (mode == MODE_TEXT_80_GREY || mode == MODE_TEXT_80_COLOUR) return;
    ctx.machine.set_video_mode(MODE_TEXT_80_GREY);
    ctx.data.set_byte(ctx.layout.mode_changed, FLAG_TRUE);
}

void restore_video_mode(Context& ctx) {
    // The flag is set only after a real switch, so a screen that was left alone is not reset.
    if (ctx.data.byte(ctx.layout.mode_changed) == FLAG_FALSE) return;
    ctx.machine.set_video_mode(ctx.data.byte(ctx.layout.saved_video_mode));
}

}  // namespace install
