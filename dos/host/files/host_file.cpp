#include "dos/host/files/host_file.h"

#include "dos/host/bulk/split_read.h"

namespace dos::host {

HostFile::HostFile(platform::File file, bool write_protected, std::shared_ptr<OpenHostFiles> open_files)
    : file_(std::move(file)), write_protected_(write_protected), open_files_(std::move(open_files)) {
    if (const std::optional<platform::Status> st = file_.status()) id_ = st->id;
    if (id_) open_files_->opened(*id_);
}

HostFile::~HostFile() {
    if (file_.is_open()) static_cast<void>(close());
}

Result HostFile::close() {
    if (id_) open_files_->closed(*id_);
    id_.reset();
    if (!file_.close()) return {true, ERROR_ACCESS_DENIED};
    return {false, 0};
}

Result HostFile::read(std::span<std::uint8_t> buffer) {
    const BlockRead r = read_block(buffer.first(buffer.size() < 0xFFFF ? buffer.size() : 0xFFFF));
    return {r.carry, static_cast<std::uint16_t>(r.count)};
}

BlockRead HostFile::read_block(std::span<std::uint8_t> buffer) {
    const platform::Moved n = file_.read(buffer);
    // What came before a failure is what the read gave.
    if (n.error != platform::Error::None && n.count == 0) return {true, ERROR_ACCESS_DENIED};
    return {false, n.count};
}

BlockRead HostFile::read_to_end(std::span<std::uint8_t> buffer, BlockSink& sink) {
    return read_to_end_in_parts(file_, buffer, sink);
}

Result HostFile::write(std::span<const std::uint8_t> bytes) {
    const BlockWrite w = write_block(bytes.first(bytes.size() < 0xFFFF ? bytes.size() : 0xFFFF));
    return {w.carry, static_cast<std::uint16_t>(w.count)};
}

BlockWrite HostFile::write_block(std::span<const std::uint8_t> bytes) {
    if (write_protected_) return {true, ERROR_FAIL_ON_INT24};
    if (bytes.empty()) {
        const std::optional<std::uint64_t> position = file_.position();
        if (!position || !file_.resize(*position)) return {true, ERROR_ACCESS_DENIED};
        return {false, 0};
    }
    const platform::Moved n = file_.write(bytes);
    // A full disk takes what it can and says so by the count alone.
    if (n.error != platform::Error::None && n.error != platform::Error::NoSpace && n.count == 0) {
        return {true, ERROR_ACCESS_DENIED};
    }
    return {false, n.count};
}

SeekResult HostFile::seek(std::uint8_t origin, std::int32_t offset) {
    std::optional<std::uint64_t> base = 0;
    if (origin == SEEK_FROM_CURRENT) {
        base = file_.position();
    } else if (origin == SEEK_FROM_END) {
        const std::optional<platform::Status> st = file_.status();
        base = st ? std::optional(st->size) : std::nullopt;
    } else if (origin != SEEK_FROM_START) {
        return {true, ERROR_INVALID_FUNCTION};
    }
    if (!base) return {true, ERROR_ACCESS_DENIED};
    // DOS keeps a 32-bit position: a seek before the start wraps around.
    const auto position = static_cast<std::uint32_t>(static_cast<std::int64_t>(*base) + offset);
    if (!file_.set_position(position)) return {true, ERROR_ACCESS_DENIED};
    return {false, position};
}

}  // namespace dos::host
