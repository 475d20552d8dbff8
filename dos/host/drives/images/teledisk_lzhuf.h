// TeleDisk's "advanced compression": everything after the file's header
// as one LZSS stream whose symbols are coded by an adaptive Huffman tree,
// the scheme of Okumura's and Yoshizaki's LZHUF. A symbol is a byte
// (0-255) or a match length (256-313 for 3 to 60 bytes); a match is
// followed by its distance back into a 4,096-byte ring, whose upper six
// bits come in a fixed prefix code of 3 to 8 bits and whose lower six
// follow as they are. The ring starts filled with blanks, writing at
// 4,096 - 60. The tree starts with every symbol at frequency 1, gains one
// on each symbol coded (keeping its nodes in frequency order), and is
// rebuilt with halved frequencies when the root's reaches 8000h. Bits go
// most significant first; the stream ends with the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dos::images::lzhuf {

inline constexpr int RING = 4096;
inline constexpr int LOOKAHEAD = 60;
inline constexpr int THRESHOLD = 2;  // a match is longer than this
inline constexpr int SYMBOLS = 256 - THRESHOLD + LOOKAHEAD;
inline constexpr std::uint8_t RING_FILL = ' ';

// The adaptive code tree, shared by the reader and a writer: nodes
// 0 to NODES - 1, the root last; an inner node's children are child(n)
// and child(n) + 1, and a child of NODES or more is the leaf of symbol
// child - NODES.
class AdaptiveTree {
  public:
    static constexpr int NODES = 2 * SYMBOLS - 1;
    static constexpr int ROOT = NODES - 1;

    AdaptiveTree();
    [[nodiscard]] int child(int node) const { return child_[static_cast<std::size_t>(node)]; }
    [[nodiscard]] int parent(int node) const { return parent_[static_cast<std::size_t>(node)]; }
    // The node that holds the leaf of a symbol.
    [[nodiscard]] int leaf_node(int symbol) const { return parent(symbol + NODES); }
    // Counts a symbol just coded.
    void update(int symbol);

  private:
    void rebuild();

    std::array<std::uint16_t, NODES + 1> frequency_{};    // one more: a stop above every count
    std::array<std::int16_t, NODES + SYMBOLS> parent_{};  // of nodes, then of leaves
    std::array<std::int16_t, NODES> child_{};
};

// The upper six bits of a distance and the length of their code, read
// from the eight bits that begin it.
struct PositionCode {
    std::uint32_t upper;
    int length;
};
[[nodiscard]] PositionCode position_code(std::uint8_t first_byte);

// The whole stream expanded; nothing when it would pass `limit` bytes.
std::optional<std::vector<std::uint8_t>> expand(std::span<const std::uint8_t> stream, std::size_t limit);

}  // namespace dos::images::lzhuf
