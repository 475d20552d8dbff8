#include "install/main_sequence.h"

#include "install/copying.h"
#include "install/destination.h"
#include "install/extraction.h"
#include "install/fatal_exit.h"
#include "install/file_services.h"
#include "install/messages.h"
#include "install/source_dir.h"
#include "install/system_checks.h"
#include "install/video.h"

namespace install {

namespace {

void start_up(Context& ctx) {
    // exit_code is still 1 here, so a failing check prints its text bare.
    check_processor(ctx);
    check_dos_version(ctx);
    check_vga(ctx);
    ctx.data.set_byte(ctx.layout.exit_code, EXIT_FILE_ERROR);
    find_source_dir(ctx);
    save_video_mode(ctx);
    set_text_mode(ctx);
    static_cast<void>(change_dir(ctx, ctx.layout.source_dir));
    print_message(ctx, ctx.layout.banner);
}

// KORVAL.1 and KORVAL.2 are joined through the one KORVAL.DAT handle that
// the third copy leaves open.
void run_install_script(Context& ctx) {
    const Layout& l = ctx.layout;
    copy_file(ctx, l.name_readme, l.name_readme, {.create_dest = true, .close_dest = true});
    copy_file(ctx, l.name_korval0, l.name_exe, {.create_dest = true, .close_dest = true});
    copy_file(ctx, l.name_korval1, l.name_dat, {.create_dest = true, .close_dest = false});
    ask_for_disk_2(ctx);
    copy_file(ctx, l.name_korval2, l.name_dat, {.create_dest = false, .close_dest = true});
}

// Runs in the destination directory: both names are plain names.
void unpack(Context& ctx) {
    const Layout& l = ctx.layout;
    print_message(ctx, l.msg_making);
    const std::uint16_t packed = open_file(ctx, l.name_dat);
    locate_packed_stream(ctx, packed);
    const std::uint16_t output = create_file(ctx, l.name_lff);
    extract_packed_file(ctx, packed, output);
    close_file(ctx, output);
}

}  // namespace

void run_install(Context& ctx) {
    const Layout& l = ctx.layout;
    start_up(ctx);
    select_drive(ctx);
    select_directory(ctx);
    print_message(ctx, l.rule);
    run_install_script(ctx);
    print_message(ctx, l.rule);
    static_cast<void>(change_dir(ctx, ctx.data.word(l.dest_dir)));
    unpack(ctx);
    ctx.data.set_byte(l.exit_code, EXIT_INSTALLED);
    fatal_exit(ctx, l.msg_installed);
}

}  // namespace install
