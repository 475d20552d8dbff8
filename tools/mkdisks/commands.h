// What mkdisks does: make a set from given game files, make the demo game
// and its set, verify disks, or write their DAT.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string_view>
#include <vector>

#include "tools/mkdisks/command_line.h"

namespace mkdisks {

// Wraps game data into a KORVAL.DAT with its packed stream.
using Packer = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>;

// The exit status; throws Error. version: the kit's, for a DAT's header.
int run_command(const Command& command, const Packer& packer, std::string_view version, std::ostream& out);

}  // namespace mkdisks
