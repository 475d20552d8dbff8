// A file of a host folder behind a DOS handle: an open host file, with the
// answers DOS gives for reads, writes and seeks.
#pragma once

#include <memory>
#include <optional>

#include "dos/host/files/open_file.h"
#include "dos/host/files/open_host_files.h"
#include "dos/host/platform/file.h"

namespace dos::host {

class HostFile final : public OpenFile {
  public:
    // Is among open_files until it is closed. A file of a write-protected
    // disk is open for reading on the host whatever the mode; its writes
    // then fail.
    HostFile(platform::File file, bool write_protected, std::shared_ptr<OpenHostFiles> open_files);
    ~HostFile() override;

    Result read(std::span<std::uint8_t> buffer) override;
    BlockRead read_block(std::span<std::uint8_t> buffer) override;
    // A large file by several readers at once (bulk/split_read.h).
    BlockRead read_to_end(std::span<std::uint8_t> buffer, BlockSink& sink) override;
    Result write(std::span<const std::uint8_t> bytes) override;
    BlockWrite write_block(std::span<const std::uint8_t> bytes) override;
    SeekResult seek(std::uint8_t origin, std::int32_t offset) override;
    Result close() override;
    [[nodiscard]] platform::File* host_file(bool writing) override {
        if (writing && write_protected_) return nullptr;
        return &file_;
    }

  private:
    platform::File file_;
    bool write_protected_;
    std::optional<platform::FileId> id_;
    std::shared_ptr<OpenHostFiles> open_files_;
};

}  // namespace dos::host
