// The installer's texts as the user sees them, written once for the unit
// suites: prompts, answers, errors and the frames around them.
#pragma once

#include <string>

namespace install::dialogue {

// Three full rows of 80 between line breaks.
inline const std::string BANNER = "\r\n\xC9" + std::string(78, '\xCD') + "\xBB\xBA" + std::string(22, ' ') +
                                  "Korval Thrane Installation Program" + std::string(22, ' ') + "\xBA\xC8" +
                                  std::string(78, '\xCD') + "\xBC\r\n";
inline const std::string RULE(80, '\xC4');
inline const std::string MARK = "\xFE";
inline const std::string ERASE = "\b \b";

inline const std::string NEEDS_386 = "Requires an 80386 processor or later.";
inline const std::string NEEDS_DOS3 = "Requires DOS version 3.00 or above.";
inline const std::string NEEDS_VGA = "Requires a VGA video card.";

inline const std::string DRIVE_PROMPT =
    "\xFE Which drive do you want Korval Thrane installed on? (C,D,E etc) ";
// The drive taken, echoed after DRIVE_PROMPT.
inline std::string drive_echo(char letter) { return std::string(1, letter) + ":\r\n\n"; }
inline const std::string INVALID_DRIVE = "  ERROR: Invalid drive.\r\n\n\a";
inline const std::string NO_SPACE = "  ERROR: Not enough space on drive. Korval Thrane needs 4Mb\r\n\a";
inline const std::string DIR_QUESTION =
    "\xFE Do you want the game to be put in a directory called 'KORVAL' ?";
inline const std::string YES_NO = "  (Y/N)";
inline const std::string QUESTION = DIR_QUESTION + YES_NO;
inline const std::string YES = "\b\b\b\b\bYes  \r\n\n";
inline const std::string NO = "\b\b\b\b\bNo   \r\n\n";
inline const std::string ENTRY = "  Enter directory for game: ";
inline const std::string CANT_MAKE = "  ERROR: Can't make that directory.\r\n\n\a";
inline const std::string SAME_DIR = "  ERROR: That is the directory the game is installed from.\r\n\n\a";
// What edit_line and then select_directory print when Enter ends the entry.
inline const std::string ENTERED = "\r\n\r\n";

inline const std::string DISK2_PROMPT = "\xFE Insert disk 2 then press ENTER\a";
inline const std::string DISK2_BLANK = "\r" + std::string(32, ' ') + "\r";

// The texts with a part put in take that part: what the user sees, or the
// insert code the data area holds in its place. A copy's line goes on with
// a MARK for each block after the first, then a line end.
inline std::string copying(const std::string& source, const std::string& dest) {
    return "Copying " + source + " to " + dest + " ";
}
inline std::string making(const std::string& name) { return "Making " + name + " "; }
inline std::string installed(const std::string& rule = RULE) {
    return "\r\n" + rule + "\r\n\xFE Korval Thrane is now installed.\r\n";
}

// File failures, shown framed; `name` as the installer holds it, padding
// and all.
inline std::string cant_create(const std::string& name) { return "Can't create file " + name; }
inline std::string cant_open(const std::string& name) { return "Can't open file " + name; }
inline std::string read_error(const std::string& name) { return "Read error in file " + name; }
inline std::string write_error(const std::string& name) { return "Write error in file " + name; }
inline std::string cant_close(const std::string& name) { return "Can't close file " + name; }
inline std::string bad_packed(const std::string& name) { return "Bad packed data in file " + name; }
inline const std::string NO_SOURCE_DIR = "Can't tell the directory the installer was started from";

// Around a file failure's message.
inline const std::string FRAME_START = "\r\n\nERROR: ";
inline const std::string FRAME_END = "\r\n\a";
inline std::string framed(const std::string& message) { return FRAME_START + message + FRAME_END; }

}  // namespace install::dialogue
