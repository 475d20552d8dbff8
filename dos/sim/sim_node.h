// A file or directory on a simulated medium. Children keep the order in
// which they were made, as the slots of a FAT directory do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/machine.h"

namespace dos::sim {

struct Node {
    std::string name;  // "NAME.EXT", upper case; empty for a root
    std::uint8_t attributes = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::shared_ptr<Node>> children;

    [[nodiscard]] bool is_dir() const { return (attributes & ATTR_DIRECTORY) != 0; }
    [[nodiscard]] std::shared_ptr<Node> child(std::string_view child_name) const;
    void remove_child(const Node& node);
};

std::shared_ptr<Node> make_dir_node(std::string name);

}  // namespace dos::sim
