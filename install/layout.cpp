/*
 * Fills the data area front to back through one DataAreaBuilder and records in a Layout where each
 * text, buffer and variable begins. Order matters: a message that embeds another text stores its
 * reference, so the embedded item has to be laid out first. Codes inside the messages are only
 * stored here; their operands are followed when a message is printed, which lets one text show
 * contents that change later.
 */
#include "install/layout.h"

#include <cstddef>
#include <string_view>

#include "install/data_area_builder.h"
#include "install/keyboard.h"
#include "unpack/packed_stream.h"

namespace install {

namespace {

constexpr std::size_t SCREEN_WIDTH = 80;
// The largest word, 65535, takes five digits, and the sixth byte ends the text.
constexpr std::size_t NUMBER_BUFFER_SIZE = 6;
constexpr std::size_t DIR_ROOM = 3;
constexpr std::size_t DIR_TEXT_CHARS = 41;

constexpr std::string_view TITLE = "Korval Thrane Installation Program";

// "\r\n", three 80-column rows that the screen wraps by itself, "\r\n".
Ref lay_out_banner(DataAreaBuilder& b) {
    const Ref start = b.here();
    // The title's 34 characters leave 78 - 34 = 44 columns, 22 on each side. A title of odd length
    // would make the row one column short and shift the wrapped row below it.
    const std::size_t margin = (SCREEN_WIDTH - 2 - TITLE.size()) / 2;
    b.put("\r\n");
    b.put_byte(0xC9).put_repeated(0xCD, SCREEN_WIDTH - 2).put_byte(0xBB);
    b.put_byte(0xBA).put_repeated(' ', margin).put(TITLE).put_repeated(' ', margin).put_byte(0xBA);
    b.put_byte(0xC8).put_repeated(0xCD, SCREEN_WIDTH - 2).put_byte(0xBC);
    b.put("\r\n").put_end();
    return start;
}

// A fixed text followed by the name current_file_name refers to.
Ref lay_out_file_message(DataAreaBuilder& b, std::string_view text, Ref current_file_name) {
    const Ref start = b.here();
    // MSG_STRING_PTR reads the word at current_file_name when the message is printed, so the name
    // shown is the one set last, not the one known here.
    b.put(text).put_code(MSG_STRING_PTR, current_file_name).put_end();
    return start;
}

}  // namespace

Layout lay_out(DataArea& data) {
    DataAreaBuilder b(data);
    Layout l{};

    // Offset 0 is an empty text, so a reference not yet set shows nothing.
    b.put_end();

    l.output_buffer = b.reserve(OUTPUT_BUFFER_SIZE);
    l.number_buffer = b.reserve(NUMBER_BUFFER_SIZE);

    // Starts as the code for an unsuitable system, which holds until the start-up checks have
    // passed.
    l.exit_code = b.byte(EXIT_NO_SYSTEM);
    l.current_file_name = b.word(0);
    l.error_frame_start = b.text("\r\n\nERROR: ");
    l.error_frame_end = b.text("\r\n\a");
    l.msg_cant_create = lay_out_file_message(b, "Can't create file ", l.current_file_name);
    l.msg_cant_open = lay_out_file_message(b, "Can't open file ", l.current_file_name);
    l.msg_read_error = lay_out_file_message(b, "Read error in file ", l.current_file_name);
    l.msg_write_error = lay_out_file_message(b, "Write error in file ", l.current_file_name);
    l.msg_cant_close = lay_out_file_message(b, "Can't close file ", l.current_file_name);
    l.msg_bad_packed = lay_out_file_message(b, "Bad packed data in file ", l.current_file_name);

    l.banner = lay_out_banner(b);
    l.rule = b.here();
    b.put_repeated(0xC4, SCREEN_WIDTH).put_end();
    l.name_readme = b.text("README.TXT");
    // The two trailing blanks bring these names to ten characters, the length of the other file
    // names.
    l.name_korval0 = b.text("KORVAL.0  ");
    l.name_korval1 = b.text("KORVAL.1  ");
    l.name_korval2 = b.text("KORVAL.2  ");
    l.name_exe = b.text("KORVAL.EXE");
    l.name_dat = b.text("KORVAL.DAT");
    l.name_lff = b.text("KORVAL.LFF");
    l.msg_making = b.here();
    b.put("Making ").put_code(MSG_STRING, l.name_lff).put(" ").put_end();
    l.msg_installed = b.here();
    b.put("\r\n").put_code(MSG_STRING, l.rule).put("\r\n\xFE Korval Thrane is now installed.\r\n").put_end();

    l.yes_no_prompt = b.text("  (Y/N)");
    // Five backspaces return over "(Y/N)", and the five characters of "Yes  " or "No   " cover it
    // completely.
    l.answer_yes = b.text("\b\b\b\b\bYes  \r\n\n");
    l.answer_no = b.text("\b\b\b\b\bNo   \r\n\n");
    l.erase_char = b.text("\b \b");
    l.line_end = b.text("\r\n");

    l.msg_needs_386 = b.text(TEXT_NEEDS_386);
    l.msg_needs_dos3 = b.text("Requires DOS version 3.00 or above.");
    l.msg_needs_vga = b.text("Requires a VGA video card.");
    l.msg_bad_source_dir = b.text("Can't tell the directory the installer was started from");
    l.source_dir = b.reserve(SOURCE_DIR_CHARS + 1);
    l.saved_video_mode = b.byte(0);
    l.mode_changed = b.byte(FLAG_FALSE);
    // 0x78 and 0x56 are both above 63, the highest DAC value, so finding them unchanged after the
    // read shows that no VGA answered.
    l.dac_probe = b.here();
    b.put_byte(DAC_PROBE_RED).put_byte(DAC_PROBE_GREEN).put_byte(0x00);

    l.drive_prompt = b.text("\xFE Which drive do you want Korval Thrane installed on? (C,D,E etc) ");
    l.drive_echo = b.text("C:\r\n\n");
    l.msg_invalid_drive = b.text("  ERROR: Invalid drive.\r\n\n\a");
    l.msg_no_space = b.text("  ERROR: Not enough space on drive. Korval Thrane needs 4Mb\r\n\a");
    l.dir_question = b.text("\xFE Do you want the game to be put in a directory called 'KORVAL' ?");
    l.dir_prompt = b.text("  Enter directory for game: ");
    l.msg_cant_make_dir = b.text("  ERROR: Can't make that directory.\r\n\n\a");
    l.msg_same_dir = b.text("  ERROR: That is the directory the game is installed from.\r\n\n\a");
    // Must stay directly in front of dir_text, so that a path can start in this room and run on
    // into the typed text.
    l.dir_area = b.reserve(DIR_ROOM);
    l.dir_text = b.here();
    // "\KORVAL" is 7 bytes and 35 zeros follow, making 42: 41 characters and the terminator.
    b.put("\\KORVAL").put_repeated(0, DIR_TEXT_CHARS + 1 - std::string_view("\\KORVAL").size());
    l.dest_dir = b.word(0);
    l.dir_line = b.here();
    static_assert(LINE_CURSOR == 0 && LINE_START == 2 && LINE_LIMIT == 4);
    // Cursor and start both point at the text; the limit is its 42nd byte, kept for the zero that
    // edit_line stores after the last character.
    b.put_word(l.dir_text).put_word(l.dir_text).put_word(static_cast<Ref>(l.dir_text + DIR_TEXT_CHARS));

    l.source_path = b.reserve(PATH_SIZE);
    l.dest_path = b.reserve(PATH_SIZE);
    l.dest_handle = b.word(0);
    l.msg_copying = b.here();
    b.put("Copying ").put_code(MSG_STRING, l.source_path).put(" to ");
    b.put_code(MSG_STRING, l.dest_path).put(" ").put_end();
    l.progress_mark = b.text("\xFE");
    l.disk2_prompt = b.text("\xFE Insert disk 2 then press ENTER\a");
    l.disk2_blank = b.here();
    // The disk 2 prompt fills 32 columns, its bell taking none, so 32 blanks between two carriage
    // returns wipe it and leave the cursor at the left edge.
    b.put("\r").put_repeated(' ', 32).put("\r").put_end();

    l.header_buffer = b.reserve(unpack::HEADER_FIELD_SIZE);

    l.size = b.used();
    // Running out of room is only reported here; the references are usable only if this is false.
    l.overflowed = b.overflowed();
    return l;
}

}  // namespace install
