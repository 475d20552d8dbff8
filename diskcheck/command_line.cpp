#include "diskcheck/command_line.h"

namespace diskcheck {

namespace {

bool is_separator(std::uint8_t c) { return c == ' ' || c == '\t'; }

}  // namespace

CommandLine CommandLine::parse(std::span<const std::uint8_t> tail) {
    CommandLine line;
    std::size_t i = 0;
    while (true) {
        while (i < tail.size() && is_separator(tail[i])) {
            ++i;
        }
        if (i == tail.size()) {
            return line;
        }
        ++line.count_;
        char* text = nullptr;
        std::size_t* length = nullptr;
        if (line.count_ == 1) {
            text = line.first_;
            length = &line.first_length_;
        } else if (line.count_ == 2) {
            text = line.second_;
            length = &line.second_length_;
        }
        bool quoted = false;
        for (; i < tail.size() && (quoted || !is_separator(tail[i])); ++i) {
            if (tail[i] == '"') {
                quoted = !quoted;
            } else if (text != nullptr && *length < MAX_ARGUMENT) {
                text[(*length)++] = static_cast<char>(tail[i]);
            }
        }
    }
}

}  // namespace diskcheck
