// The outside programs tests run (mtools, dosfstools, DOSBox): found on
// PATH, then in the system folders a normal user's PATH lacks, where
// dosfstools installs mkfs.fat and fsck.fat.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace kt_test {

// PATH's folders in order, then /usr/sbin and /sbin where PATH lacks them.
inline std::vector<std::filesystem::path> tool_folders() {
    std::vector<std::filesystem::path> folders;
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (end > start) folders.emplace_back(dirs.substr(start, end - start));
        start = end + 1;
    }
    for (const char* system : {"/usr/sbin", "/sbin"}) {
        bool listed = false;
        for (const auto& folder : folders) listed = listed || folder == system;
        if (!listed) folders.emplace_back(system);
    }
    return folders;
}

// The program's path, or an empty path where none of the folders holds it.
inline std::filesystem::path find_tool(const std::string& name) {
    for (const auto& folder : tool_folders()) {
        const std::filesystem::path candidate = folder / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Empty when every program is found; else why a test cannot run, naming
// what it looked for and where: "needs mkfs.fat (looked in /usr/bin:...)".
inline std::string missing_tools(std::initializer_list<std::string> names) {
    std::string missing;
    for (const std::string& name : names) {
        if (find_tool(name).empty()) missing += (missing.empty() ? "" : ", ") + name;
    }
    if (missing.empty()) return missing;
    std::string where;
    for (const auto& folder : tool_folders()) where += (where.empty() ? "" : ":") + folder.string();
    return "needs " + missing + " (looked in " + where + ")";
}

}  // namespace kt_test
