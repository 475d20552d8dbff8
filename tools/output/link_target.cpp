#include "tools/output/link_target.h"

#include "tools/system/system_calls.h"

namespace kt_output {

std::filesystem::path link_target(const std::filesystem::path& path) { return kt_system::link_target(path); }

}  // namespace kt_output
