// The host folders behind one drive, seen as DOS sees a disk: entries by
// their DOS names, found without regard to case, never outside the root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos::host {

struct HostEntry {
    std::filesystem::path path;  // host path (through the entry's own name)
    std::string dos_name;
    std::uint8_t attributes;  // directory, read-only, hidden
    std::uint32_t size;
    std::uint16_t time;
    std::uint16_t date;
};

// The DOS date and time words of a host time stamp.
void dos_date_time(std::int64_t seconds_since_epoch, std::uint16_t& time, std::uint16_t& date);

// A drive root: an existing folder, held in canonical form.
class HostTree {
  public:
    explicit HostTree(std::filesystem::path canonical_root);

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

    // How the entry host_name of the folder dir appears to DOS; nothing when
    // DOS could not see it: not an 8.3 name, not a file or folder, or a
    // symbolic link leading out of the root or nowhere.
    [[nodiscard]] std::optional<HostEntry> entry(const std::filesystem::path& dir,
                                                 std::string_view host_name) const;

    // The entry of dir named dos_name (upper case, 8.3). An entry whose
    // host name is already that name wins over others differing in case.
    [[nodiscard]] std::optional<HostEntry> find(const std::filesystem::path& dir,
                                                std::string_view dos_name) const;

    // The folder reached by walking DOS names from the root, each looked
    // up with find; nothing when one is missing or a file.
    [[nodiscard]] std::optional<std::filesystem::path> directory(const std::vector<std::string>& dirs) const;

    // The host path a DOS name of the directory dirs has, or would get as
    // a new file; nothing when the directory is missing.
    [[nodiscard]] std::optional<std::filesystem::path> host_path_of(const std::vector<std::string>& dirs,
                                                                    std::string_view dos_name) const;

    // Whether a canonical host path lies in the root, compared component by
    // component.
    [[nodiscard]] bool holds(const std::filesystem::path& canonical) const;

  private:
    std::filesystem::path root_;
};

}  // namespace dos::host
