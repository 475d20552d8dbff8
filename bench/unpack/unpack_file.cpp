// Unpacks a KORVAL.DAT as the installer does, with plain system calls:
// reads of 32,768 bytes into one buffer, output gathered in a 64 KiB
// window and written in writes of at most 32,768 bytes as it fills and at
// the end of each read. For timing the decoder as a whole program.
//   unpack_file KORVAL.DAT OUTPUT
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "install/unpack/output_window.h"
#include "install/unpack/unpacker.h"

namespace {

class FileSink final : public unpack::OutputSink {
  public:
    explicit FileSink(int fd) : fd_(fd) {}
    void write(std::span<const std::uint8_t> bytes) override {
        if (!bytes.empty() && ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            failed = true;
    }
    bool failed = false;

  private:
    int fd_;
};

bool read_field(int fd, off_t at, std::array<std::uint8_t, 4>& field) {
    return ::pread(fd, field.data(), field.size(), at) == static_cast<ssize_t>(field.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: unpack_file KORVAL.DAT OUTPUT\n");
        return 2;
    }
    const int in = ::open(argv[1], O_RDONLY);
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::array<std::uint8_t, 4> field{};
    if (in < 0 || out < 0 || !read_field(in, 0, field)) return 1;
    const auto locator = static_cast<std::uint16_t>(field[0] | field[1] << 8);
    if (!read_field(in, static_cast<std::uint16_t>(locator * 16u + 8u), field)) return 1;
    const off_t stream_at = static_cast<off_t>(field[0] | field[1] << 8 | field[2] << 16 |
                                               static_cast<std::uint32_t>(field[3]) << 24);
    if (::lseek(in, stream_at, SEEK_SET) < 0) return 1;

    FileSink sink(out);
    std::vector<std::uint8_t> window_bytes(65536);
    std::vector<std::uint8_t> chunk(32768);
    unpack::OutputWindow window(window_bytes, sink);
    const auto unpacker = std::make_unique<unpack::Unpacker>();
    for (;;) {
        const ssize_t count = ::read(in, chunk.data(), chunk.size());
        if (count < 0) return 1;
        if (count == 0) break;
        const unpack::FeedResult result =
            unpacker->feed(std::span(chunk).first(static_cast<std::size_t>(count)), window);
        window.end_chunk();
        if (result == unpack::FeedResult::LOOPING) return 1;
        if (result == unpack::FeedResult::ENDED) break;
    }
    return sink.failed ? 1 : 0;
}
