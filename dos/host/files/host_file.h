// A file of a host folder behind a DOS handle: a host descriptor, with the
// answers DOS gives for reads, writes and seeks.
#pragma once

#include <memory>

#include "dos/host/files/open_file.h"

namespace dos::host {

class HostFile final : public OpenFile {
  public:
    // Takes ownership of fd. A file of a write-protected disk is open for
    // reading on the host whatever the mode; its writes then fail.
    explicit HostFile(int fd, bool write_protected = false);
    ~HostFile() override;

    Result read(std::span<std::uint8_t> buffer) override;
    Machine::BlockRead read_block(std::span<std::uint8_t> buffer) override;
    // A large file by several readers at once (split_read.h).
    Machine::BlockRead read_to_end(std::span<std::uint8_t> buffer, Machine::BlockSink& sink) override;
    Result write(std::span<const std::uint8_t> bytes) override;
    Machine::BlockWrite write_block(std::span<const std::uint8_t> bytes) override;
    SeekResult seek(std::uint8_t origin, std::int32_t offset) override;
    Result close() override;
    [[nodiscard]] std::optional<FileIdentity> identity() const override { return identity_; }
    [[nodiscard]] std::optional<int> host_descriptor(bool writing) const override {
        if (writing && write_protected_) return std::nullopt;
        return fd_;
    }

  private:
    int fd_;
    bool write_protected_;
    std::optional<FileIdentity> identity_;
};

}  // namespace dos::host

#include <filesystem>

namespace dos::host {

class FileTable;

// A file without its owner's write bit is read-only, for root as well.
[[nodiscard]] bool host_read_only(const std::filesystem::path& path);

// The DOS error for a failed host call.
std::uint16_t error_of_errno(int e);

// Copies from one descriptor's position to another's in the kernel, the
// bytes never entering the program, until the source ends or a call fails
// (or the kernel cannot copy between the two): the bytes copied. What the
// failure was is for the caller to find out by reading and writing on.
std::uint64_t copy_in_kernel(int from, int to);

// 3Dh on a host file that exists: the read-only attribute holds for every
// access but reading. A write-protected disk opens in every mode; only its
// writes fail.
Opened open_host_file(const std::filesystem::path& path, std::uint8_t access, bool write_protected);

// 3Ch on a host path: a new file (error 80 when the name was taken in the
// meantime), or an existing one cut to length 0, unless it is read-only,
// a folder, or open through another handle under whatever name.
Opened create_host_file(const std::filesystem::path& path, bool existing, std::uint8_t attributes,
                        const FileTable& files, bool write_protected);

// 56h between host paths; a file in the way is replaced in one step and
// hands its permission bits on, so a finished copy renamed over its
// original never leaves the name empty.
std::uint16_t rename_host_file(const std::filesystem::path& source, const std::filesystem::path& target,
                               bool write_protected);

}  // namespace dos::host
