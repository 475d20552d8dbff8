#include "tools/output/output_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "tools/output/stop_cleanup.h"
#include "tools/output/temporary_name.h"

namespace kt_output {

OutputFolder::~OutputFolder() { discard(); }

int OutputFolder::create() {
    discard();
    const StopCleanup::Hold hold;
    for (unsigned attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
        const std::filesystem::path name = temporary_beside(path_, attempt);
        if (::mkdir(name.c_str(), 0777) == 0) {
            temporary_ = name;
            cleanup_slot_ = StopCleanup::remember(temporary_, StopCleanup::Kind::FOLDER);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int OutputFolder::commit() {
    if (temporary_.empty()) return EBADF;
    // rename() replaces an empty folder and refuses one that holds files.
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return errno == EEXIST ? ENOTEMPTY : errno;
    temporary_.clear();
    StopCleanup::forget(cleanup_slot_);
    cleanup_slot_ = -1;
    return 0;
}

void OutputFolder::discard() {
    if (temporary_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(temporary_, ignored);
    temporary_.clear();
    StopCleanup::forget(cleanup_slot_);
    cleanup_slot_ = -1;
}

}  // namespace kt_output
