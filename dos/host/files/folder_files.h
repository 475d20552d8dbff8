// The file services on a host folder's files: DOS's answers over host
// paths, the read-only attribute as the owner's write bit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "dos/host/files/open_file.h"
#include "dos/host/files/open_host_files.h"
#include "dos/host/platform/error.h"

namespace dos::host {

// A file without its owner's write bit is read-only, for root as well.
[[nodiscard]] bool host_read_only(const std::filesystem::path& path);

// The DOS error for a failed host call.
std::uint16_t dos_error_of(platform::Error e);

// 3Dh on a host file that exists: the read-only attribute holds for every
// access but reading. A write-protected disk opens in every mode; only its
// writes fail.
Opened open_host_file(const std::filesystem::path& path, std::uint8_t access, bool write_protected,
                      const std::shared_ptr<OpenHostFiles>& open_files);

// 3Ch on a host path: a new file (error 80 when the name was taken in the
// meantime), or an existing one cut to length 0, unless it is read-only,
// a folder, or open through another handle under whatever name.
Opened create_host_file(const std::filesystem::path& path, bool existing, std::uint8_t attributes,
                        bool write_protected, const std::shared_ptr<OpenHostFiles>& open_files);

// 56h between host paths; a file in the way is replaced in one step and
// hands its permission bits on, so a finished copy renamed over its
// original never leaves the name empty.
std::uint16_t rename_host_file(const std::filesystem::path& source, const std::filesystem::path& target,
                               bool write_protected);

}  // namespace dos::host
