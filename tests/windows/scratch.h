// A folder of a test's own under the system's temporary folder, removed
// with everything in it when the test ends; on Windows.
#pragma once

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kt_test {

class WindowsScratch {
  public:
    WindowsScratch() {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (unsigned n = 0; n < 1000; ++n) {
            path_ = base / ("kt-windows-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(n));
            if (::CreateDirectoryW(path_.c_str(), nullptr)) return;
        }
        throw std::runtime_error("cannot make a scratch folder");
    }
    ~WindowsScratch() {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::filesystem::remove_all(path_, ec);
    }
    WindowsScratch(const WindowsScratch&) = delete;
    WindowsScratch& operator=(const WindowsScratch&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace kt_test
