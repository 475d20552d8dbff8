// Standard output as the DOS C runtime's text stream delivers it: each
// line feed goes out as carriage return and line feed. Also the two
// conversions the messages need, "%-32s" and "%4.4X".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/machine.h"

namespace diskcheck {

class Console {
  public:
    explicit Console(dos::Machine& machine) : machine_(machine) {}

    void text(std::string_view text);
    // Left-aligned, filled with blanks to width; longer text is put whole.
    void padded(std::string_view text, std::size_t width);
    // Four upper-case hexadecimal digits.
    void hex4(std::uint16_t value);

  private:
    dos::Machine& machine_;
};

}  // namespace diskcheck
