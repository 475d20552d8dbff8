// Windows' own SHA-1 (bcrypt.dll, there since Vista): no library to ship.
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include <limits>
#include <stdexcept>

#include "tools/mkdisks/sha1.h"

namespace mkdisks {

struct Sha1::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;

    State() {
        if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0)) ||
            !BCRYPT_SUCCESS(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
            close();
            throw std::runtime_error("the system's SHA-1 cannot be started");
        }
    }
    ~State() { close(); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void close() {
        if (hash != nullptr) ::BCryptDestroyHash(hash);
        if (algorithm != nullptr) ::BCryptCloseAlgorithmProvider(algorithm, 0);
        hash = nullptr;
        algorithm = nullptr;
    }
};

Sha1::Sha1() : state_(std::make_unique<State>()) {}
Sha1::~Sha1() = default;
Sha1::Sha1(Sha1&&) noexcept = default;
Sha1& Sha1::operator=(Sha1&&) noexcept = default;

void Sha1::add(std::span<const std::uint8_t> bytes) {
    // CNG takes a length of 32 bits at a time.
    while (!bytes.empty()) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), std::numeric_limits<ULONG>::max());
        ::BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(n), 0);
        bytes = bytes.subspan(n);
    }
}

std::array<std::uint8_t, Sha1::BYTES> Sha1::finish() {
    std::array<std::uint8_t, BYTES> digest{};
    ::BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    // A finished hash takes no more data: start a new one.
    ::BCryptDestroyHash(state_->hash);
    state_->hash = nullptr;
    ::BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0);
    return digest;
}

}  // namespace mkdisks
