// File attribute bits as 3Ch takes them and 4Eh reports them.
#pragma once

#include <cstdint>

namespace dos {

enum : std::uint8_t {
    ATTR_READ_ONLY = 0x01,
    ATTR_HIDDEN = 0x02,
    ATTR_SYSTEM = 0x04,
    ATTR_VOLUME_LABEL = 0x08,
    ATTR_DIRECTORY = 0x10,
    ATTR_ARCHIVE = 0x20,
};

}  // namespace dos
