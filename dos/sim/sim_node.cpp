/*
 * Finds, removes and makes entries of the in-memory directory tree; lookups compare names exactly,
 * so the case must match the stored name.
 */
#include "dos/sim/sim_node.h"

#include <algorithm>

namespace dos::sim {

std::shared_ptr<Node> Node::child(std::string_view child_name) const {
    for (const auto& node : children) {
        if (node->name == child_name) return node;
    }
    return nullptr;
}

void Node::remove_child(const Node& node) {
    // Matched by address, so an equal name elsewhere is no match.
    std::erase_if(children, [&](const auto& entry) { return entry.get() == &node; });
}

std::shared_ptr<Node> make_dir_node(std::string name) {
    auto node = std::make_shared<Node>();
    node->name = std::move(name);
    node->attributes = ATTR_DIRECTORY;
    return node;
}

}  // namespace dos::sim
