// The few library routines g++ calls by name from freestanding code in the
// DOS build: block moves and compares, and the handler of a pure virtual
// call. Built with -fno-builtin and without loop-to-call rewriting, so
// these loops stay loops. All addresses here are near.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t count) {
    auto* d = static_cast<std::uint8_t*>(to);
    const auto* s = static_cast<const std::uint8_t*>(from);
    while (count-- > 0) *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, std::size_t count) {
    auto* d = static_cast<std::uint8_t*>(to);
    const auto* s = static_cast<const std::uint8_t*>(from);
    if (d < s) {
        while (count-- > 0) *d++ = *s++;
    } else {
        while (count-- > 0) d[count] = s[count];
    }
    return to;
}

void* memset(void* to, int value, std::size_t count) {
    auto* d = static_cast<std::uint8_t*>(to);
    while (count-- > 0) *d++ = static_cast<std::uint8_t>(value);
    return to;
}

int memcmp(const void* a, const void* b, std::size_t count) {
    const auto* x = static_cast<const std::uint8_t*>(a);
    const auto* y = static_cast<const std::uint8_t*>(b);
    for (; count > 0; --count, ++x, ++y) {
        if (*x != *y) return *x - *y;
    }
    return 0;
}

void* memchr(const void* bytes, int value, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (; count > 0; --count, ++p) {
        if (*p == static_cast<std::uint8_t>(value)) return const_cast<std::uint8_t*>(p);
    }
    return nullptr;
}

std::size_t strlen(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// No object is ever used half-built, so this cannot happen; should it, the
// program ends at once instead of jumping through a null entry.
void __cxa_pure_virtual() {
    asm volatile("movw $0x4CFF, %%ax\n\tint $0x21" ::: "ax");
    __builtin_unreachable();
}
}
