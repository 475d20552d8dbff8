#include "tools/output/temporary_name.h"

#include <string>

#include "dos/host/platform/utf8_path.h"
#include "tools/system/system_calls.h"

namespace kt_output {

namespace {

// The first `bytes` bytes, less a UTF-8 character they would cut in two.
std::string cut_at_character(const std::string& name, std::size_t bytes) {
    std::size_t lead = bytes;
    while (lead > 0 && (static_cast<unsigned char>(name[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return name.substr(0, bytes);
    const auto first = static_cast<unsigned char>(name[lead - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return name.substr(0, bytes - (lead - 1) < length ? lead - 1 : bytes);
}

}  // namespace

std::filesystem::path temporary_beside(const std::filesystem::path& output, unsigned attempt) {
    const std::string tail =
        "." + std::to_string(kt_system::process_id()) + "-" + std::to_string(attempt) + ".tmp";
    std::string name = dos::host::platform::utf8_of(output.filename());
    const std::size_t limit = kt_system::name_limit(output.parent_path());
    const std::size_t room = limit > tail.size() + 1 ? limit - tail.size() - 1 : 0;
    if (name.size() > room) name = cut_at_character(name, room);
    return output.parent_path() / dos::host::platform::path_from_utf8("." + name + tail);
}

}  // namespace kt_output
