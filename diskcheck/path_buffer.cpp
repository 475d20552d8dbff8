#include "diskcheck/path_buffer.h"

namespace diskcheck {

bool PathBuffer::append(std::string_view text) {
    if (text.size() > CAPACITY - length_) {
        return false;
    }
    for (char c : text) {
        text_[length_++] = c;
    }
    text_[length_] = '\0';
    return true;
}

void PathBuffer::truncate(std::size_t length) {
    if (length < length_) {
        length_ = length;
        text_[length_] = '\0';
    }
}

}  // namespace diskcheck
