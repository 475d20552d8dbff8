// The names of DOS's character devices. In any directory, with or without
// an extension ("CON.TXT"), such a name reaches the device, never a file:
// open and create give a handle on it, no directory of that name can be
// made and no listing shows one. Shared by the machines that do this
// themselves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dos {

// What a device does on these machines: CON is the console; the others
// have nothing behind them, take every byte and give none.
enum class Device : std::uint8_t { Console, Null };

// name: one component as DOS stores it (upper case, trailing blanks gone).
constexpr std::optional<Device> device_named(std::string_view name) {
    const std::string_view base = name.substr(0, name.find('.'));
    if (base == "CON") return Device::Console;
    constexpr std::array<std::string_view, 11> OTHERS = {"PRN",  "AUX",  "NUL",  "COM1", "COM2",  "COM3",
                                                         "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    for (const std::string_view other : OTHERS) {
        if (base == other) return Device::Null;
    }
    return std::nullopt;
}

}  // namespace dos
