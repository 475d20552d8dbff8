// SHA-1 from the system's own library: nettle's on POSIX, Windows' (CNG).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace mkdisks {

class Sha1 {
  public:
    static constexpr std::size_t BYTES = 20;

    Sha1();
    ~Sha1();
    Sha1(Sha1&&) noexcept;
    Sha1& operator=(Sha1&&) noexcept;

    void add(std::span<const std::uint8_t> bytes);
    // The digest of what was added; the hash then starts again.
    [[nodiscard]] std::array<std::uint8_t, BYTES> finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace mkdisks
