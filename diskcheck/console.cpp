#include "diskcheck/console.h"

#include <array>

namespace diskcheck {

namespace {

constexpr std::size_t CHUNK_SIZE = 128;

// Collects output bytes and hands them to DOS a chunk at a time. Like the
// C runtime's printf, the checker does not act on a failed console write:
// there is nowhere left to report it.
class Chunk {
  public:
    explicit Chunk(dos::Machine& machine) : machine_(machine) {}
    ~Chunk() { send(); }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    void put(char c) {
        if (c == '\n') {
            add('\r');
        }
        add(c);
    }

  private:
    void add(char c) {
        if (used_ == bytes_.size()) {
            send();
        }
        bytes_[used_++] = static_cast<std::uint8_t>(c);
    }
    void send() {
        if (used_ != 0) {
            machine_.write(dos::HANDLE_STDOUT, std::span<const std::uint8_t>(bytes_.data(), used_));
            used_ = 0;
        }
    }

    dos::Machine& machine_;
    std::array<std::uint8_t, CHUNK_SIZE> bytes_{};
    std::size_t used_ = 0;
};

}  // namespace

void Console::text(std::string_view text) {
    Chunk chunk(machine_);
    for (char c : text) {
        chunk.put(c);
    }
}

void Console::padded(std::string_view text, std::size_t width) {
    Chunk chunk(machine_);
    for (char c : text) {
        chunk.put(c);
    }
    for (std::size_t n = text.size(); n < width; ++n) {
        chunk.put(' ');
    }
}

void Console::hex4(std::uint16_t value) {
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    const char text[4] = {DIGITS[(value >> 12) & 0xF], DIGITS[(value >> 8) & 0xF], DIGITS[(value >> 4) & 0xF],
                          DIGITS[value & 0xF]};
    Console::text(std::string_view(text, 4));
}

}  // namespace diskcheck
