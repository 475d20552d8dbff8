// The exit statuses of the maintainers' tools, korpack and mkdisks alike.
// The installer's (0 to 3) and the checker's (0, 1) are the original
// programs' and live with them; the DOS layer's own (64 when a machine
// cannot be set up, 130 for a break) are in dos/.
#pragma once

namespace tools {

enum ExitStatus : int {
    EXIT_DONE = 0,    // done; for a check: everything passed
    EXIT_FAILED = 1,  // a file could not be read or written, data is damaged, a check failed
    EXIT_USAGE = 2,   // the command line was not understood; the usage is printed
};

}  // namespace tools
