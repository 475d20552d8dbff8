// The terminal key decoder on any bytes typed after ESC, read as the
// keyboard reads them: a sequence grows while it is incomplete, up to the
// longest one the keyboard waits for. A scan code only ever comes from a
// complete sequence and is one the PC keyboard has.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "dos/host/platform/posix/key_decoder.h"

namespace {

namespace keys = dos::host::platform::posix;

// As long as the keyboard lets a sequence grow; longer ones are cut there.
constexpr std::size_t LONGEST_SEQUENCE = 16;

bool is_pc_scan_code(std::uint8_t code) {
    return code == 15 || (code >= 59 && code <= 68) || (code >= 71 && code <= 83) ||
           code == dos::host::platform::SCAN_CTRL_F4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    while (at < typed.size()) {
        std::size_t length = 0;
        while (length < LONGEST_SEQUENCE && at + length < typed.size() &&
               keys::sequence_state(typed.substr(at, length)) == keys::SequenceState::Incomplete) {
            ++length;
        }
        const std::string_view sequence = typed.substr(at, length);
        const keys::SequenceState state = keys::sequence_state(sequence);
        const std::optional<std::uint8_t> scan = keys::scan_code_of(sequence);
        if (scan && (state != keys::SequenceState::Complete || !is_pc_scan_code(*scan))) std::abort();
        at += length == 0 ? 1 : length;
    }
    // The whole input as one sequence, however long.
    (void)keys::sequence_state(typed);
    (void)keys::scan_code_of(typed);
    return 0;
}
