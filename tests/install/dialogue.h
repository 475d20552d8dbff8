// The installer's texts as the user sees them, written once for the unit
// suites: prompts, answers, errors and the frames around them.
#pragma once

#include <string>

namespace install::dialogue {

inline const std::string BANNER = "\r\n\xC9" + std::string(78, '\xCD') + "\xBB\xBA" + std::string(22, ' ') +
                                  "Korval Thrane Installation Program" + std::string(22, ' ') + "\xBA\xC8" +
                                  std::string(78, '\xCD') + "\xBC\r\n";
inline const std::string MARK = "\xFE";

inline const std::string NEEDS_386 = "Requires an 80386 processor or later.";
inline const std::string NEEDS_DOS3 = "Requires DOS version 3.00 or above.";
inline const std::string NEEDS_VGA = "Requires a VGA video card.";

inline const std::string DRIVE_PROMPT =
    "\xFE Which drive do you want Korval Thrane installed on? (C,D,E etc) ";
inline const std::string INVALID_DRIVE = "  ERROR: Invalid drive.\r\n\n\a";
inline const std::string NO_SPACE = "  ERROR: Not enough space on drive. Korval Thrane needs 4Mb\r\n\a";
inline const std::string QUESTION =
    "\xFE Do you want the game to be put in a directory called 'KORVAL' ?  (Y/N)";
inline const std::string YES = "\b\b\b\b\bYes  \r\n\n";
inline const std::string NO = "\b\b\b\b\bNo   \r\n\n";
inline const std::string ENTRY = "  Enter directory for game: ";
inline const std::string CANT_MAKE = "  ERROR: Can't make that directory.\r\n\n\a";
// What edit_line and then select_directory print when Enter ends the entry.
inline const std::string ENTERED = "\r\n\r\n";

inline const std::string DISK2_PROMPT = "\xFE Insert disk 2 then press ENTER\a";
inline const std::string DISK2_BLANK = "\r" + std::string(32, ' ') + "\r";

// Around a file failure's message.
inline const std::string FRAME_START = "\r\n\nERROR: ";
inline const std::string FRAME_END = "\r\n\a";

}  // namespace install::dialogue
