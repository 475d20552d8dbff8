// The host files a program holds open, known by what file they are rather
// than by the name that led to them: hard links, symbolic links and two
// drive letters on one folder all meet here. Shared by the folder disks of
// one machine and the files they open.
#pragma once

#include <algorithm>
#include <vector>

#include "dos/host/platform/paths.h"

namespace dos::host {

class OpenHostFiles {
  public:
    // One call each time a handle opens the file, and one when it closes.
    void opened(const platform::FileId& file) { files_.push_back(file); }
    void closed(const platform::FileId& file) {
        const auto at = std::find(files_.begin(), files_.end(), file);
        if (at != files_.end()) files_.erase(at);
    }
    [[nodiscard]] bool holds(const platform::FileId& file) const {
        return std::find(files_.begin(), files_.end(), file) != files_.end();
    }

  private:
    std::vector<platform::FileId> files_;
};

}  // namespace dos::host
