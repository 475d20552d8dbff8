// `mkdisks dat`: a Logiqx-style XML DAT of the disks given, as ROM managers
// read them: one <game> whose <rom>s are each file of each disk
// ("disk1\KORVAL.0", the disks numbered in the set's order), each disk's
// volume as a raw image holds its sectors ("disk1.img"), and each image
// file given as it is, where it is not that raw image already.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mkdisks/verify_disk.h"

namespace mkdisks {

// The DAT's text. Throws Error when a disk, a file of it or a sector of
// its volume cannot be read: a DAT lists only what it has the hashes of.
std::string dat_of_disks(const std::vector<std::filesystem::path>& disks, std::string_view version);

// The same for disks checked already, in the order given.
std::string dat_text(const std::vector<DiskCheck>& disks, const std::vector<std::size_t>& order,
                     std::string_view version);

// Text as an XML attribute value or character data: the markup characters,
// tabs and line ends as references.
std::string xml_escaped(std::string_view utf8);

}  // namespace mkdisks
