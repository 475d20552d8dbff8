// What every reader of a floppy image kept by tracks must hold on any
// bytes: reading either fails with one line or gives a device whose every
// byte can be asked for, each read either failing (a sector without good
// data) or filling what was asked; mounted, its root's files can be read,
// and every write is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dos/host/drives/images/track_image.h"
#include "dos/host/fat/volume.h"

inline void check_track_image(dos::images::TrackImage::Built built) {
    if (!built.image) {
        if (built.error.empty() || built.error.find('\n') != std::string::npos) std::abort();
        return;
    }
    dos::images::TrackImage& image = *built.image;
    if (image.writable() || image.size() == 0) std::abort();
    // Reads across sector edges, from the start and the end.
    std::vector<std::uint8_t> bytes(700);
    for (std::uint64_t at = 0; at < image.size() && at < 256 * 1024; at += 333) (void)image.read(at, bytes);
    if (image.read(image.size() - 1, std::span(bytes).first(2))) std::abort();
    const std::vector<std::uint8_t> one{1};
    if (image.write(0, one)) std::abort();

    using dos::fat::Dir;
    using dos::fat::Volume;
    Volume::Mounted mounted = Volume::mount(std::move(built.image));
    if (!mounted.volume) {
        if (mounted.error.empty()) std::abort();
        return;
    }
    // The root's files read through the volume: a bad sector fails the
    // read of its file (the FAT image target walks whole trees).
    Volume& v = *mounted.volume;
    const auto entries = v.list(Dir{});
    if (entries.ok()) {
        std::vector<std::uint8_t> buffer(4096);
        for (const dos::fat::Entry& e : entries.value) {
            if ((e.entry.attributes & (dos::ATTR_DIRECTORY | dos::ATTR_VOLUME_LABEL)) != 0) continue;
            const auto file = v.open(e);
            for (std::uint32_t at = 0; at < file->size && at < 64 * 1024; at += buffer.size()) {
                if (!v.read(*file, at, buffer).ok()) break;
            }
        }
    }
    if (v.create(Dir{}, "FUZZ.TXT", 0).ok()) std::abort();
}
