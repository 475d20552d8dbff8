// A file of a host folder behind a DOS handle: a host descriptor, with the
// answers DOS gives for reads, writes and seeks.
#pragma once

#include <memory>

#include "dos/host/files/open_file.h"
#include "dos/host/files/open_host_files.h"

namespace dos::host {

class HostFile final : public OpenFile {
  public:
    // Takes ownership of fd, and is among open_files until it is closed. A
    // file of a write-protected disk is open for reading on the host
    // whatever the mode; its writes then fail.
    HostFile(int fd, bool write_protected, std::shared_ptr<OpenHostFiles> open_files);
    ~HostFile() override;

    Result read(std::span<std::uint8_t> buffer) override;
    BlockRead read_block(std::span<std::uint8_t> buffer) override;
    // A large file by several readers at once (bulk/split_read.h).
    BlockRead read_to_end(std::span<std::uint8_t> buffer, BlockSink& sink) override;
    Result write(std::span<const std::uint8_t> bytes) override;
    BlockWrite write_block(std::span<const std::uint8_t> bytes) override;
    SeekResult seek(std::uint8_t origin, std::int32_t offset) override;
    Result close() override;
    [[nodiscard]] std::optional<int> host_descriptor(bool writing) const override {
        if (writing && write_protected_) return std::nullopt;
        return fd_;
    }

  private:
    int fd_;
    bool write_protected_;
    std::optional<FileIdentity> identity_;
    std::shared_ptr<OpenHostFiles> open_files_;
};

}  // namespace dos::host
