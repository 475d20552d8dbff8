#include "tools/output/temporary_name.h"

#include <unistd.h>

#include <string>

namespace kt_output {

std::filesystem::path temporary_beside(const std::filesystem::path& output, unsigned attempt) {
    return output.parent_path() / ("." + output.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                   std::to_string(attempt) + ".tmp");
}

}  // namespace kt_output
