#include "tools/mkdisks/number_text.h"

namespace mkdisks {

std::string with_commas(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string counted(std::uint64_t value, std::string_view unit) {
    return with_commas(value) + " " + std::string(unit) + (value == 1 ? "" : "s");
}

}  // namespace mkdisks
