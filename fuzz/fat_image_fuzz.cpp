// The FAT image driver on any bytes: mounting either fails with a reason
// or gives a volume whose whole tree can be walked and read, and on which
// a file can be written and read back, without a hang, a crash or an
// access outside the image (the memory device refuses those, and the
// sanitizers would see them). No byte outside the volume changes: not the
// partition table, not another partition.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dos/host/fat/block_device.h"
#include "dos/host/fat/volume.h"

namespace {

using dos::fat::Dir;
using dos::fat::Volume;

void walk(Volume& v, Dir dir, int depth, std::size_t& budget) {
    const auto entries = v.list(dir);
    if (!entries.ok()) return;
    std::vector<std::uint8_t> buffer(4096);
    for (const dos::fat::Entry& e : entries.value) {
        if (budget == 0) return;
        --budget;
        const std::string name = e.entry.name();
        if (name == "." || name == "..") continue;
        if ((e.entry.attributes & dos::ATTR_DIRECTORY) != 0) {
            if (depth < 6) walk(v, Dir{e.entry.first_cluster}, depth + 1, budget);
            continue;
        }
        if ((e.entry.attributes & dos::ATTR_VOLUME_LABEL) != 0) continue;
        const auto file = v.open(e);
        for (std::uint32_t at = 0; at < file->size && at < 64 * 1024; at += buffer.size()) {
            if (!v.read(*file, at, buffer).ok()) break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto device = std::make_unique<dos::fat::MemoryDevice>(std::vector<std::uint8_t>(data, data + size));
    const dos::fat::MemoryDevice& image = *device;
    Volume::Mounted mounted = Volume::mount(std::move(device));
    if (!mounted.volume) {
        if (mounted.error.empty()) std::abort();
        return 0;
    }
    Volume& v = *mounted.volume;
    std::size_t budget = 512;
    walk(v, Dir{}, 0, budget);

    // What is written comes back, or the write says why not.
    const auto created = v.create(Dir{}, "FUZZ.TXT", 0);
    if (created.ok()) {
        std::vector<std::uint8_t> bytes(3000);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        const auto file = v.open(created.value);
        const auto written = v.write(*file, 100, bytes);
        if (written.ok() && written.value > 0) {
            std::vector<std::uint8_t> back(written.value);
            const auto read = v.read(*file, 100, back);
            if (read.ok() &&
                (read.value != written.value || !std::equal(back.begin(), back.end(), bytes.begin()))) {
                std::abort();
            }
        }
        (void)v.set_size(*file, 50);
        (void)v.rename(created.value, Dir{}, "MOVED.TXT");
    }
    const auto made = v.make_dir(Dir{}, "NEWDIR");
    if (made.ok()) (void)v.create(Dir{made.value.entry.first_cluster}, "INNER", 0);
    if (const auto found = v.find(Dir{}, "MOVED.TXT"); found.ok() && found.value)
        (void)v.remove(*found.value);
    budget = 512;
    walk(v, Dir{}, 0, budget);

    const dos::fat::Geometry& g = v.geometry();
    const std::uint64_t first = g.volume_offset;
    const std::uint64_t end = first + std::uint64_t{g.total_sectors} * g.bytes_per_sector;
    if (end > size) std::abort();
    if (!std::equal(data, data + first, image.bytes().begin()) ||
        !std::equal(data + end, data + size, image.bytes().begin() + static_cast<std::ptrdiff_t>(end))) {
        std::abort();
    }
    return 0;
}
