// What GetFileInformationByHandle says, as the platform layer's status.
#pragma once

#include <windows.h>

#include <optional>

#include "dos/host/platform/file.h"
#include "dos/host/platform/paths.h"

namespace dos::host::platform::windows {

std::optional<Status> status_of_handle(HANDLE handle);

// The open HANDLE behind a File of this implementation.
HANDLE handle_of(const File& file);

}  // namespace dos::host::platform::windows
