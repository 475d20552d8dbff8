// A folder of a test's own under the system's temporary folder, removed
// with everything in it when the test ends.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kt_test {

class ScratchFolder {
  public:
    // stem starts the folder's name, so a leftover folder says which test made it.
    explicit ScratchFolder(std::string_view stem = "kt") {
        std::string name =
            (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch folder " + name + ": " + std::strerror(errno));
        path_ = std::filesystem::canonical(name);
    }
    ~ScratchFolder() {
        std::error_code ec;
        // Read-only folders would stop the removal.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
        }
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

  private:
    std::filesystem::path path_;
};

}  // namespace kt_test
