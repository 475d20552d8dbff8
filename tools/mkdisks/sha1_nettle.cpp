#include <nettle/sha1.h>

#include "tools/mkdisks/sha1.h"

namespace mkdisks {

static_assert(Sha1::BYTES == SHA1_DIGEST_SIZE);

struct Sha1::State {
    sha1_ctx context;
};

Sha1::Sha1() : state_(std::make_unique<State>()) { sha1_init(&state_->context); }
Sha1::~Sha1() = default;
Sha1::Sha1(Sha1&&) noexcept = default;
Sha1& Sha1::operator=(Sha1&&) noexcept = default;

void Sha1::add(std::span<const std::uint8_t> bytes) {
    sha1_update(&state_->context, bytes.size(), bytes.data());
}

std::array<std::uint8_t, Sha1::BYTES> Sha1::finish() {
    std::array<std::uint8_t, BYTES> digest{};
    sha1_digest(&state_->context, digest.size(), digest.data());
    return digest;
}

}  // namespace mkdisks
