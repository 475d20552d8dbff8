#include "dos/host/files/file_table.h"

namespace dos::host {

namespace {

constexpr std::size_t MOST_PER_CALL = 0xFFFF;

}  // namespace

FileTable::Slot* FileTable::slot(std::uint16_t handle) {
    if (handle < FIRST_FILE_HANDLE || handle >= HANDLE_COUNT) return nullptr;
    Slot& s = slots_[handle];
    return s.file ? &s : nullptr;
}

bool FileTable::holds(std::uint16_t handle) const {
    return handle >= FIRST_FILE_HANDLE && handle < HANDLE_COUNT && slots_[handle].used();
}

std::optional<Device> FileTable::device(std::uint16_t handle) const {
    if (handle < FIRST_FILE_HANDLE || handle >= HANDLE_COUNT) return std::nullopt;
    return slots_[handle].device;
}

bool FileTable::holds_drive(int drive) const {
    for (const Slot& s : slots_) {
        if (s.file && s.drive == drive) return true;
    }
    return false;
}

Result FileTable::take_free_slot(Slot slot) {
    for (std::uint16_t h = FIRST_FILE_HANDLE; h < HANDLE_COUNT; ++h) {
        if (!slots_[h].used()) {
            slots_[h] = std::move(slot);
            return {false, h};
        }
    }
    if (slot.file) (void)slot.file->close();
    return {true, ERROR_TOO_MANY_OPEN_FILES};
}

Result FileTable::add(std::unique_ptr<OpenFile> file, std::uint8_t access_mode, int drive) {
    return take_free_slot(Slot{std::move(file), access_mode, drive, std::nullopt});
}

Result FileTable::add_device(Device device) {
    return take_free_slot(Slot{nullptr, OPEN_READ_WRITE, -1, device});
}

Result FileTable::close(std::uint16_t handle) {
    if (device(handle)) {
        slots_[handle] = Slot{};
        return {false, 0};
    }
    Slot* s = slot(handle);
    if (s == nullptr) return {true, ERROR_INVALID_HANDLE};
    // The handle is gone whatever the disk says, as in DOS.
    const std::unique_ptr<OpenFile> file = std::move(s->file);
    return file->close();
}

Result FileTable::read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    Slot* s = slot(handle);
    if (s == nullptr) return {true, ERROR_INVALID_HANDLE};
    if (s->access == OPEN_WRITE) return {true, ERROR_ACCESS_DENIED};
    return s->file->read(buffer.first(std::min(buffer.size(), MOST_PER_CALL)));
}

BlockRead FileTable::read_block(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    Slot* s = slot(handle);
    if (s == nullptr) return {true, ERROR_INVALID_HANDLE};
    if (s->access == OPEN_WRITE) return {true, ERROR_ACCESS_DENIED};
    return s->file->read_block(buffer);
}

BlockRead FileTable::read_to_end(std::uint16_t handle, std::span<std::uint8_t> buffer, BlockSink& sink) {
    Slot* s = slot(handle);
    if (s == nullptr) return {true, ERROR_INVALID_HANDLE};
    if (s->access == OPEN_WRITE) return {true, ERROR_ACCESS_DENIED};
    return s->file->read_to_end(buffer, sink);
}

Result FileTable::write(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
    Slot* s = slot(handle);
    if (s == nullptr) return {true, ERROR_INVALID_HANDLE};
    if (s->access == OPEN_READ) return {true, ERROR_ACCESS_DENIED};
    return s->file->write(bytes.first(std::min(bytes.size(), MOST_PER_CALL)));
}

BlockWrite FileTable::write_block(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
    Slot* s = slot(handle);
    if (s == nullptr) return {true, ERROR_INVALID_HANDLE};
    if (s->access == OPEN_READ) return {true, ERROR_ACCESS_DENIED};
    return s->file->write_block(bytes);
}

BlockCopy FileTable::copy_blocks(std::uint16_t from, std::uint16_t to, std::span<std::uint8_t> buffer) {
    buffer = buffer.first(std::min(buffer.size(), MOST_PER_CALL));
    const auto read_block = [&](std::span<std::uint8_t> block) { return read(from, block); };
    const auto write_block = [&](std::span<const std::uint8_t> block) { return write(to, block); };
    const Slot* source = slot(from);
    const Slot* dest = slot(to);
    if (source == nullptr || dest == nullptr || source->access == OPEN_WRITE || dest->access == OPEN_READ ||
        buffer.empty()) {
        return copy_through(buffer, read_block, write_block);
    }
    platform::File* in = source->file->host_file(false);
    platform::File* out = dest->file->host_file(true);
    if (in == nullptr || out == nullptr) return copy_through(buffer, read_block, write_block);
    // The kernel stops at the end of the source or at the first failure,
    // wherever that falls in a block; the loop through the buffer goes on
    // from there, and so meets the end or the failure as it would have.
    const std::uint64_t copied = platform::copy_in_kernel(*in, *out);
    BlockCopy rest = copy_through(buffer, read_block, write_block, copied % buffer.size());
    rest.blocks += copied / buffer.size();
    return rest;
}

SeekResult FileTable::seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) {
    Slot* s = slot(handle);
    if (s == nullptr) return {true, ERROR_INVALID_HANDLE};
    return s->file->seek(origin, offset);
}

}  // namespace dos::host
