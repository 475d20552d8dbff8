// The installer as the kit's tools run it: the whole program, every stage
// in turn, on a machine of the caller's, exactly as korval-install runs on
// the host. mkdisks verify runs it over a simulated PC holding the disks
// it checks, so that "would install" is the installer's own answer.
#pragma once

#include "dos/machine.h"

namespace install {

// Ends as the program ends, through machine.terminate with the exit code
// (0 installed, 1 a missing system need, 2 a file error, 3 too little
// space), which a SimMachine throws as dos::ProgramEnd.
[[noreturn]] void run_installer(dos::Machine& machine);

}  // namespace install
