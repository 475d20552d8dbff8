/*
 * Declares the calls that save, change and restore the video mode, in their order of use.
 */
#pragma once

#include "install/context.h"

namespace install {

void save_video_mode(Context& ctx);
void set_text_mode(Context& ctx);
void restore_video_mode(Context& ctx);

}  // namespace install
