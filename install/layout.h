// Every named place of the installer's data area. lay_out() writes the
// messages, names and initial values once at start and hands back their
// references; nothing else computes offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "install/data_area.h"

namespace install {

// Message codes: the byte is followed by a 16-bit operand, low byte first.
enum : std::uint8_t {
    MSG_END = 0,
    MSG_BYTE_DEC = 1,
    MSG_WORD_DEC = 2,
    MSG_STRING = 3,
    MSG_STRING_PTR = 4,
    MSG_WORD_HEX = 5,
};

// The sizes of the area's buffers, for the layout and the stages that fill
// them.
inline constexpr std::size_t OUTPUT_BUFFER_SIZE = 80;
inline constexpr std::size_t SOURCE_DIR_CHARS = 80;  // and its NUL
inline constexpr std::size_t PATH_SIZE = 128;        // source_path, dest_path

// dac_probe's first bytes at load; a VGA's DAC read overwrites them.
inline constexpr std::uint8_t DAC_PROBE_RED = 0x78;
inline constexpr std::uint8_t DAC_PROBE_GREEN = 0x56;

// The program's exit codes; exit_code holds EXIT_NO_SYSTEM at load.
inline constexpr std::uint8_t EXIT_INSTALLED = 0;
inline constexpr std::uint8_t EXIT_NO_SYSTEM = 1;
inline constexpr std::uint8_t EXIT_FILE_ERROR = 2;
inline constexpr std::uint8_t EXIT_NO_SPACE = 3;

// Also printed by the DOS start-up, before any 386 instruction runs.
inline constexpr char TEXT_NEEDS_386[] = "Requires an 80386 processor or later.";

inline constexpr std::uint8_t FLAG_TRUE = 255;
inline constexpr std::uint8_t FLAG_FALSE = 0;

struct Layout {
    // Message engine.
    Ref output_buffer;  // 80 bytes
    Ref number_buffer;  // 5 digits and a NUL

    // Fatal exit and file services.
    Ref exit_code;          // byte, 1 at load
    Ref current_file_name;  // word: reference of a name
    Ref error_frame_start;  // "\r\n\nERROR: "
    Ref error_frame_end;    // "\r\n\a"
    Ref msg_cant_create;    // "Can't create file " + name
    Ref msg_cant_open;      // "Can't open file " + name
    Ref msg_read_error;     // "Read error in file " + name
    Ref msg_write_error;    // "Write error in file " + name
    Ref msg_cant_close;     // "Can't close file " + name
    Ref msg_bad_packed;     // "Bad packed data in file " + name

    // Main sequence.
    Ref banner;         // 244 bytes and a NUL
    Ref rule;           // 80 x C4h and a NUL
    Ref msg_making;     // "Making " + lff name + " "
    Ref msg_installed;  // "\r\n" + rule + "\r\n\xFE Korval Thrane is now installed.\r\n"
    Ref name_readme;    // "README.TXT"
    Ref name_korval0;   // "KORVAL.0  "
    Ref name_korval1;   // "KORVAL.1  "
    Ref name_korval2;   // "KORVAL.2  "
    Ref name_exe;       // "KORVAL.EXE"
    Ref name_dat;       // "KORVAL.DAT"
    Ref name_lff;       // "KORVAL.LFF"

    // Keyboard and line input.
    Ref yes_no_prompt;  // "  (Y/N)"
    Ref answer_yes;     // "\b\b\b\b\bYes  \r\n\n"
    Ref answer_no;      // "\b\b\b\b\bNo   \r\n\n"
    Ref erase_char;     // "\b \b"
    Ref line_end;       // "\r\n"
    Ref dir_line;       // LineBuffer over dir_text: cursor, start, limit (3 words)

    // Start-up checks.
    Ref msg_needs_386;       // "Requires an 80386 processor or later."
    Ref msg_needs_dos3;      // "Requires DOS version 3.00 or above."
    Ref msg_needs_vga;       // "Requires a VGA video card."
    Ref source_dir;          // 81 bytes
    Ref saved_video_mode;    // byte
    Ref mode_changed;        // byte flag
    Ref dac_probe;           // 3 bytes, 78h 56h 00h at load
    Ref msg_bad_source_dir;  // the installer's own directory cannot be told from its path

    // Destination selection.
    Ref drive_prompt;       // "\xFE Which drive do you want Korval Thrane installed on? (C,D,E etc) "
    Ref drive_echo;         // "C:\r\n\n"; its first byte is dest_drive
    Ref msg_invalid_drive;  // "  ERROR: Invalid drive.\r\n\n\a"
    Ref msg_no_space;       // "  ERROR: Not enough space on drive. Korval Thrane needs 4Mb\r\n\a"
    Ref dir_question;       // "\xFE Do you want the game to be put in a directory called 'KORVAL' ?"
    Ref dir_prompt;         // "  Enter directory for game: "
    Ref msg_cant_make_dir;  // "  ERROR: Can't make that directory.\r\n\n\a"
    Ref msg_same_dir;       // refusal of the source directory as destination
    Ref dir_area;           // 45 bytes: 3 bytes of room, then dir_text
    Ref dir_text;           // dir_area + 3: 41 characters and a NUL, "\KORVAL" at load
    Ref dest_dir;           // word: reference of the destination path in dir_area

    // Copying and joining.
    Ref source_path;    // 128 bytes
    Ref dest_path;      // 128 bytes
    Ref dest_handle;    // word: KORVAL.DAT stays open from KORVAL.1 to KORVAL.2
    Ref msg_copying;    // "Copying " + source_path + " to " + dest_path + " "
    Ref progress_mark;  // "\xFE"
    Ref disk2_prompt;   // "\xFE Insert disk 2 then press ENTER\a"
    Ref disk2_blank;    // "\r", 32 blanks, "\r"

    // Packed data extraction.
    Ref header_buffer;  // unpack::HEADER_FIELD_SIZE bytes

    // Bytes laid out, and whether they all fitted in the area.
    std::size_t size;
    bool overflowed;
};

// Writes every message and initial value into `data` and returns where
// each lies.
Layout lay_out(DataArea& data);

}  // namespace install
