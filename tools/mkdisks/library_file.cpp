#include "tools/mkdisks/library_file.h"

#include "tools/mkdisks/byte_writer.h"

namespace mkdisks {

namespace {

constexpr std::size_t HEADER_BYTES = 8;
constexpr std::size_t ENTRY_BYTES = 20;
constexpr std::size_t NAME_BYTES = 12;

}  // namespace

std::vector<std::uint8_t> make_library_file(const std::vector<Resource>& resources) {
    ByteWriter file;
    file.text("LFF\x1A");
    file.u16(0x0100);
    file.u16(static_cast<std::uint16_t>(resources.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(HEADER_BYTES + ENTRY_BYTES * resources.size());
    for (const Resource& resource : resources) {
        file.field(resource.name, NAME_BYTES);
        file.u32(offset);
        file.u32(static_cast<std::uint32_t>(resource.bytes.size()));
        offset += static_cast<std::uint32_t>(resource.bytes.size());
    }
    for (const Resource& resource : resources) file.append(resource.bytes);
    return std::move(file.bytes());
}

}  // namespace mkdisks
