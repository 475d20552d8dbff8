// Unpacks a KORVAL.DAT with the installer's own driver and decoder and
// plain system calls in place of DOS: reads of 32,768 bytes, output in a
// 64 KiB window written out as it fills and after every read, in writes
// of at most 32,768 bytes. For timing the decoder as a whole program.
//   unpack_file KORVAL.DAT OUTPUT
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "unpack/output_window.h"
#include "unpack/packed_stream.h"
#include "unpack/unpacker.h"

namespace {

class FileInput final : public unpack::PackedInput {
  public:
    explicit FileInput(int fd) : fd_(fd) {}
    std::uint16_t read(unpack::Buffer into) override {
        const ssize_t n = ::read(fd_, into.host_bytes().data(), into.size());
        if (n < 0) failed = true;
        return n > 0 ? static_cast<std::uint16_t>(n) : 0;
    }
    void seek(std::uint32_t position) override { ::lseek(fd_, static_cast<off_t>(position), SEEK_SET); }
    bool failed = false;

  private:
    int fd_;
};

class FileSink final : public unpack::OutputSink {
  public:
    explicit FileSink(int fd) : fd_(fd) {}
    void write(unpack::ConstBuffer bytes) override {
        if (bytes.size() > 0 &&
            ::write(fd_, bytes.host_bytes().data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            failed = true;
    }
    bool failed = false;

  private:
    int fd_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: unpack_file KORVAL.DAT OUTPUT\n");
        return 2;
    }
    const int in = ::open(argv[1], O_RDONLY);
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) return 1;
    FileInput input(in);
    FileSink sink(out);
    std::array<std::uint8_t, unpack::HEADER_FIELD_SIZE> field{};
    unpack::StreamPosition where;
    if (!unpack::locate_packed_stream(input, field, where)) return 1;
    // Page-aligned, as the installer's buffers are.
    struct Buffers {
        alignas(4096) std::array<std::uint8_t, 65536> window;
        alignas(4096) std::array<std::uint8_t, 32768> chunk;
    };
    const auto buffers = std::make_unique<Buffers>();
    unpack::OutputWindow window(buffers->window, sink);
    const auto unpacker = std::make_unique<unpack::Unpacker>();
    const unpack::StreamEnd end = unpack::unpack_stream(input, buffers->chunk, *unpacker, window);
    return end == unpack::StreamEnd::END_CODE && !input.failed && !sink.failed ? 0 : 1;
}
