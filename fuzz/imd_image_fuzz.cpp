// The ImageDisk reader on any bytes: parsing either fails with a reason or
// gives a device whose every byte can be asked for, each read either
// failing (a sector without good data) or filling what was asked; mounted,
// its whole tree can be walked and read, and every write is refused.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dos/host/fat/imd_image.h"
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
    dos::fat::ImdImage::Parsed parsed = dos::fat::ImdImage::parse(std::span(data, size));
    if (!parsed.image) {
        if (parsed.error.empty() || parsed.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    dos::fat::ImdImage& image = *parsed.image;
    if (image.writable() || image.size() == 0) std::abort();
    // Reads across sector edges, from the start and the end.
    std::vector<std::uint8_t> bytes(700);
    for (std::uint64_t at = 0; at < image.size() && at < 256 * 1024; at += 333) (void)image.read(at, bytes);
    if (image.read(image.size() - 1, std::span(bytes).first(2))) std::abort();
    const std::vector<std::uint8_t> one{1};
    if (image.write(0, one)) std::abort();

    Volume::Mounted mounted = Volume::mount(std::move(parsed.image));
    if (!mounted.volume) {
        if (mounted.error.empty()) std::abort();
        return 0;
    }
    Volume& v = *mounted.volume;
    std::size_t budget = 512;
    walk(v, Dir{}, 0, budget);
    if (v.create(Dir{}, "FUZZ.TXT", 0).ok()) std::abort();
    return 0;
}
