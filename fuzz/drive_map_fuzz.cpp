// The DOSDRIVES parser on any text, relative paths taken from a scratch
// folder that holds two folders, a file and a symbolic link. Either a map
// comes back, whose letters are A to Z, each once, on existing folders, or
// an error line does.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "dos/host/drives/drive_map.h"

namespace fs = std::filesystem;

namespace {

class Scratch {
  public:
    Scratch() {
        path_ = fs::temp_directory_path() / ("kt-drive-map-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path_ / "disk1");
        fs::create_directories(path_ / "dos" / "games");
        std::ofstream(path_ / "README.TXT") << "not a folder\n";
        std::error_code ec;
        fs::create_directory_symlink("dos", path_ / "link", ec);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    [[nodiscard]] const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Scratch scratch;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // An environment variable ends at its first NUL.
    text = text.substr(0, text.find('\0'));

    const dos::DriveMapResult result = dos::parse_drive_map(text, scratch.path());
    if (!result.map) {
        if (result.error.empty()) std::abort();
        return 0;
    }
    if (!result.error.empty() || result.map->empty() || result.map->size() > 26) std::abort();
    std::array<bool, 26> seen{};
    for (const dos::MappedDrive& drive : *result.map) {
        if (drive.letter < 'A' || drive.letter > 'Z') std::abort();
        const auto index = static_cast<std::size_t>(drive.letter - 'A');
        if (seen[index]) std::abort();
        seen[index] = true;
        std::error_code ec;
        if (!drive.root.is_absolute() || !fs::is_directory(drive.root, ec)) std::abort();
    }
    return 0;
}
