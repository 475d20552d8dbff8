#include "install/fatal_exit.h"

#include "install/messages.h"
#include "install/video.h"

namespace install {

void fatal_exit(Context& ctx, Ref message) {
    // The message has to stand on the screen the user started with.
    restore_video_mode(ctx);
    const std::uint8_t code = ctx.data.byte(ctx.layout.exit_code);
    if (code == EXIT_FILE_ERROR) {
        print_message(ctx, ctx.layout.error_frame_start);
        print_message(ctx, message);
        print_message(ctx, ctx.layout.error_frame_end);
    } else {
        print_message(ctx, message);
    }
    // terminate() does not come back; the loop only tells the compiler so.
    for (;;) ctx.machine.terminate(code);
}

}  // namespace install
