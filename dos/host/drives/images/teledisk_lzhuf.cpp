#include "dos/host/drives/images/teledisk_lzhuf.h"

#include <algorithm>

namespace dos::images::lzhuf {
namespace {

constexpr std::uint16_t REBUILD_AT = 0x8000;

// Bits of the stream, most significant first, taken from a buffer that
// holds the next bytes.
class Bits {
  public:
    explicit Bits(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // The next bit, or -1 past the end.
    int bit() {
        if (count_ == 0 && !fill()) return -1;
        --count_;
        return static_cast<int>((buffer_ >> count_) & 1);
    }
    std::optional<std::uint32_t> bits(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            const int b = bit();
            if (b < 0) return std::nullopt;
            v = v << 1 | static_cast<std::uint32_t>(b);
        }
        return v;
    }

  private:
    bool fill() {
        while (count_ <= 56 && at_ < bytes_.size()) {
            buffer_ = buffer_ << 8 | bytes_[at_++];
            count_ += 8;
        }
        return count_ > 0;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::uint64_t buffer_ = 0;
    int count_ = 0;  // bits of buffer_ not yet taken, its lowest
};

}  // namespace

AdaptiveTree::AdaptiveTree() {
    for (int i = 0; i < SYMBOLS; ++i) {
        frequency_[i] = 1;
        child_[i] = static_cast<std::int16_t>(i + NODES);
        parent_[i + NODES] = static_cast<std::int16_t>(i);
    }
    for (int i = 0, j = SYMBOLS; j <= ROOT; i += 2, ++j) {
        frequency_[j] = static_cast<std::uint16_t>(frequency_[i] + frequency_[i + 1]);
        child_[j] = static_cast<std::int16_t>(i);
        parent_[i] = parent_[i + 1] = static_cast<std::int16_t>(j);
    }
    frequency_[NODES] = 0xFFFF;
    parent_[ROOT] = 0;
}

void AdaptiveTree::rebuild() {
    // The leaves to the front, their counts halved (rounded up).
    int j = 0;
    for (int i = 0; i < NODES; ++i) {
        if (child_[i] >= NODES) {
            frequency_[j] = static_cast<std::uint16_t>((frequency_[i] + 1) / 2);
            child_[j] = child_[i];
            ++j;
        }
    }
    // Inner nodes joined pairwise, each put where its count keeps the order.
    for (int i = 0, k = SYMBOLS; k < NODES; i += 2, ++k) {
        const auto f = static_cast<std::uint16_t>(frequency_[i] + frequency_[i + 1]);
        int at = k;
        while (f < frequency_[at - 1]) --at;
        std::copy_backward(frequency_.begin() + at, frequency_.begin() + k, frequency_.begin() + k + 1);
        std::copy_backward(child_.begin() + at, child_.begin() + k, child_.begin() + k + 1);
        frequency_[at] = f;
        child_[at] = static_cast<std::int16_t>(i);
    }
    for (int i = 0; i < NODES; ++i) {
        const int c = child_[i];
        parent_[c] = static_cast<std::int16_t>(i);
        if (c < NODES) parent_[c + 1] = static_cast<std::int16_t>(i);
    }
}

void AdaptiveTree::update(int symbol) {
    if (frequency_[ROOT] == REBUILD_AT) rebuild();
    int c = parent_[symbol + NODES];
    do {
        const std::uint16_t k = ++frequency_[c];
        // A node whose count passed its right neighbour's changes places
        // with the last node of a lower count.
        if (k > frequency_[c + 1]) {
            int l = c + 1;
            while (k > frequency_[l + 1]) ++l;
            frequency_[c] = frequency_[l];
            frequency_[l] = k;
            const int i = child_[c];
            parent_[i] = static_cast<std::int16_t>(l);
            if (i < NODES) parent_[i + 1] = static_cast<std::int16_t>(l);
            const int j = child_[l];
            child_[l] = static_cast<std::int16_t>(i);
            parent_[j] = static_cast<std::int16_t>(c);
            if (j < NODES) parent_[j + 1] = static_cast<std::int16_t>(c);
            child_[c] = static_cast<std::int16_t>(j);
            c = l;
        }
        c = parent_[c];
    } while (c != 0);
}

PositionCode position_code(std::uint8_t b) {
    // Codes of 3 bits for 0, 4 for 1-3, 5 for 4-11, 6 for 12-23, 7 for
    // 24-47 and 8 for 48-63, in that order.
    if (b < 0x20) return {0, 3};
    if (b < 0x50) return {1 + (b - 0x20u) / 16, 4};
    if (b < 0x90) return {4 + (b - 0x50u) / 8, 5};
    if (b < 0xC0) return {12 + (b - 0x90u) / 4, 6};
    if (b < 0xF0) return {24 + (b - 0xC0u) / 2, 7};
    return {48 + (b - 0xF0u), 8};
}

std::optional<std::vector<std::uint8_t>> expand(std::span<const std::uint8_t> stream, std::size_t limit) {
    AdaptiveTree tree;
    Bits in(stream);
    std::array<std::uint8_t, RING> ring{};
    ring.fill(RING_FILL);
    std::size_t r = RING - LOOKAHEAD;
    std::vector<std::uint8_t> out;
    const auto put = [&](std::uint8_t byte) {
        out.push_back(byte);
        ring[r] = byte;
        r = (r + 1) % RING;
    };
    for (;;) {
        int node = tree.child(AdaptiveTree::ROOT);
        while (node < AdaptiveTree::NODES) {
            const int b = in.bit();
            if (b < 0) return out;  // the stream ends here
            node = tree.child(node + b);
        }
        const int symbol = node - AdaptiveTree::NODES;
        tree.update(symbol);
        if (symbol < 256) {
            if (out.size() >= limit) return std::nullopt;
            put(static_cast<std::uint8_t>(symbol));
            continue;
        }
        const std::optional<std::uint32_t> first = in.bits(8);
        if (!first) return out;
        const PositionCode code = position_code(static_cast<std::uint8_t>(*first));
        const std::optional<std::uint32_t> rest = in.bits(code.length - 2);
        if (!rest) return out;
        const std::uint32_t low = ((*first << (code.length - 2)) | *rest) & 0x3F;
        const std::size_t from = (r + RING - ((code.upper << 6 | low) + 1)) % RING;
        const int length = symbol - 256 + THRESHOLD + 1;
        if (out.size() + static_cast<std::size_t>(length) > limit) return std::nullopt;
        for (int k = 0; k < length; ++k) put(ring[(from + static_cast<std::size_t>(k)) % RING]);
    }
}

}  // namespace dos::images::lzhuf
