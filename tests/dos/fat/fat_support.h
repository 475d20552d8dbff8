// What the FAT driver's tests share: pattern bytes, the outside tools that
// judge our images, and a mounted volume over memory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/host/fat/block_device.h"
#include "dos/host/fat/volume.h"
#include "tests/support/files.h"
#include "tests/support/outside_tool.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tool_lookup.h"

namespace fat_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using kt_test::read_bytes;
using kt_test::write_file;

// Bytes that differ from one position to the next, so that a misplaced
// cluster shows.
inline Bytes pattern(std::size_t n, std::uint32_t seed) {
    Bytes b(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<std::uint8_t>(x >> 16);
    }
    return b;
}

// v as `bytes` bytes, low first, at `at`: a field of a boot sector, a
// partition entry or an image header.
inline void put_le(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Tool {
    int status;
    std::string out;
};

// An outside program by name (kt_test::outside_tool), its two streams as one.
inline Tool run_tool(const std::string& name, const std::vector<std::string>& args) {
    const kt_test::ProcessResult r = kt_test::outside_tool(name, args);
    return {r.exited ? r.status : -1, r.out + r.err};
}

inline bool have(const std::string& program) { return !kt_test::find_tool(program).empty(); }

// Why a test that needs these tools cannot run: what is missing and where it
// was looked for; empty when all are there.
inline std::string lacking(std::initializer_list<const char*> programs) {
    for (const char* program : programs) {
        if (!have(program)) return kt_test::missing_tools({program});
    }
    return {};
}

inline std::string tool_path(const std::string& program) {
    const fs::path found = kt_test::find_tool(program);
    return found.empty() ? program : found.string();
}

// Mounts a copy of bytes held in memory; the device stays reachable for
// inspection.
struct Mounted {
    dos::fat::MemoryDevice* device = nullptr;
    std::unique_ptr<dos::fat::Volume> volume;
    std::string error;
};

inline Mounted mount_bytes(Bytes bytes, bool writable = true) {
    auto device = std::make_unique<dos::fat::MemoryDevice>(std::move(bytes), writable);
    Mounted m;
    m.device = device.get();
    dos::fat::Volume::Mounted v = dos::fat::Volume::mount(std::move(device));
    m.volume = std::move(v.volume);
    m.error = v.error;
    if (!m.volume) m.device = nullptr;
    return m;
}

// The whole content of the file at the DOS path names (directories, then
// the file), or an error.
inline dos::fat::Answer<Bytes> slurp(dos::fat::Volume& v, const std::vector<std::string>& dirs,
                                     const std::string& name) {
    const auto dir = v.directory(dirs);
    if (!dir.ok()) return {dir.error, {}};
    const auto found = v.find(dir.value, name);
    if (!found.ok()) return {found.error, {}};
    if (!found.value) return {dos::ERROR_FILE_NOT_FOUND, {}};
    const auto file = v.open(*found.value);
    Bytes all(file->size);
    const auto n = v.read(*file, 0, all);
    if (!n.ok()) return {n.error, {}};
    all.resize(n.value);
    return {0, all};
}

// Creates (or replaces) a file and writes bytes to it in pieces of step.
inline std::uint16_t put(dos::fat::Volume& v, const std::vector<std::string>& dirs, const std::string& name,
                         const Bytes& bytes, std::size_t step = 5000) {
    const auto dir = v.directory(dirs);
    if (!dir.ok()) return dir.error;
    const auto e = v.create(dir.value, name, 0);
    if (!e.ok()) return e.error;
    const auto file = v.open(e.value);
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        const std::size_t n = std::min(step, bytes.size() - at);
        const auto w = v.write(*file, static_cast<std::uint32_t>(at), std::span(bytes).subspan(at, n));
        if (!w.ok()) return w.error;
        if (w.value != n) return dos::ERROR_ACCESS_DENIED;
    }
    return 0;
}

}  // namespace fat_test
