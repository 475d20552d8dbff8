#include "dos/msdos/dos_machine.h"

#include "dos/layer_status.h"
#include "dos/little_endian.h"
#include "dos/msdos/far_memory.h"
#include "dos/unique_name.h"

namespace {

struct DosRegisters {
    std::uint16_t ax, bx, cx, dx, si, di, ds, es, flags, interrupt;
};

extern "C" void dos_call(DosRegisters* registers);  // dos_call.asm

constexpr std::uint16_t CARRY = 0x0001;
constexpr std::uint16_t PSP_ENVIRONMENT = 0x2C;
constexpr std::uint16_t PSP_TAIL_LENGTH = 0x80;
constexpr std::uint16_t PSP_TAIL = 0x81;
constexpr std::uint8_t MAX_TAIL = 126;
constexpr std::uint16_t MAX_COUNT = 0xFFFF;
// 4400h device information: set for a device, clear for a file; and for
// a device, set when it is the NUL device.
constexpr std::uint16_t INFO_DEVICE = 0x0080;
constexpr std::uint16_t INFO_NUL_DEVICE = 0x0004;

struct SegmentOffset {
    std::uint16_t segment;
    std::uint16_t offset;
};

SegmentOffset far_of(const void* pointer) {
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
    return {dos::segment_of(address), static_cast<std::uint16_t>(address & 15u)};
}

DosRegisters registers(std::uint16_t ax, std::uint8_t interrupt = 0x21) {
    DosRegisters r{};
    r.ax = ax;
    r.ds = dos::near_segment();
    r.es = r.ds;
    r.interrupt = interrupt;
    return r;
}

DosRegisters call(DosRegisters r) {
    dos_call(&r);
    return r;
}

DosRegisters with_dx(std::uint16_t ax, const void* pointer) {
    DosRegisters r = registers(ax);
    const SegmentOffset at = far_of(pointer);
    r.ds = at.segment;
    r.dx = at.offset;
    return r;
}

dos::Result result(const DosRegisters& r) { return {(r.flags & CARRY) != 0, r.ax}; }

std::uint16_t capped(std::size_t count) {
    return static_cast<std::uint16_t>(count > MAX_COUNT ? MAX_COUNT : count);
}

std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset) {
    return dos::far_get((static_cast<std::uint32_t>(segment - dos::near_segment()) << 4) + offset);
}

void to_find_data(const std::uint8_t* raw, dos::FindData& out) {
    for (int i = 0; i < 21; ++i) out.reserved[i] = raw[i];
    out.attributes = raw[21];
    out.time = dos::load_le16(std::span<const std::uint8_t, 2>(raw + 22, 2));
    out.date = dos::load_le16(std::span<const std::uint8_t, 2>(raw + 24, 2));
    out.size = dos::load_le32(std::span<const std::uint8_t, 4>(raw + 26, 4));
    for (int i = 0; i < 13; ++i) out.name[i] = static_cast<char>(raw[30 + i]);
}

DosRegisters standard_input_ioctl(std::uint16_t ax) {
    DosRegisters r = registers(ax);
    r.bx = dos::HANDLE_STDIN;
    dos_call(&r);
    return r;
}

// Standard input redirected from a file that has no byte left, or from
// the NUL device: 08h would give the last byte again for ever (DOSBox) or
// wait for one that never comes, and the program would spin. The console
// and other devices are left to 08h, which waits for a key.
bool standard_input_ended() {
    const DosRegisters info = standard_input_ioctl(0x4400);
    if ((info.flags & CARRY) != 0) return false;
    if ((info.dx & INFO_DEVICE) != 0) return (info.dx & INFO_NUL_DEVICE) != 0;
    const DosRegisters status = standard_input_ioctl(0x4406);
    return (status.flags & CARRY) == 0 && static_cast<std::uint8_t>(status.ax) == 0;
}

}  // namespace

namespace dos {

DosMachine::DosMachine() {
    // DOS's block: strings up to an empty one, a count word, then the
    // program's path. The programs read only the path, so the near copy
    // keeps the count and the path behind an empty string list, whatever
    // the size of the environment (up to 32 KiB).
    const std::uint8_t segment_word[2] = {far_byte(near_segment(), PSP_ENVIRONMENT),
                                          far_byte(near_segment(), PSP_ENVIRONMENT + 1)};
    const std::uint16_t segment = load_le16(segment_word);
    constexpr std::uint16_t ENVIRONMENT_LIMIT = 0x8000;
    std::uint16_t at = 0;
    while (at < ENVIRONMENT_LIMIT && far_byte(segment, at) != 0) {
        while (at < ENVIRONMENT_LIMIT && far_byte(segment, at) != 0) ++at;
        ++at;
    }
    ++at;
    std::size_t length = 0;
    environment_[length++] = 0;
    for (int i = 0; i < 2; ++i) environment_[length++] = far_byte(segment, static_cast<std::uint16_t>(at++));
    const std::size_t path_start = length;
    while (length < ENVIRONMENT_ROOM - 1 && at < ENVIRONMENT_LIMIT && far_byte(segment, at) != 0) {
        environment_[length++] = far_byte(segment, at++);
    }
    // A path too long for the copy is no path: the program says so.
    if (far_byte(segment, at) != 0) length = path_start;
    environment_[length++] = 0;
    environment_length_ = static_cast<std::uint16_t>(length);
}

std::uint8_t DosMachine::read_char_no_echo() {
    if (standard_input_ended()) end_by_break();
    return static_cast<std::uint8_t>(call(registers(0x0800)).ax);
}

// Ends the program as DOS's break handling does when Ctrl-C is typed: "^C"
// and a line end on standard output, then the end of the program, with the
// host's break status. INT 23h itself is not called: DOS invokes it from
// inside a DOS call and finishes the abort itself, and under DOSBox its
// vector is an INT 20h in the command shell's PSP, which ends the shell,
// not the program.
void DosMachine::end_by_break() {
    static_cast<void>(write(HANDLE_STDOUT, BREAK_ECHO));
    terminate(BREAK_STATUS);
}

std::uint8_t DosMachine::select_disk(std::uint8_t drive) {
    DosRegisters r = registers(0x0E00);
    r.dx = drive;
    return static_cast<std::uint8_t>(call(r).ax);
}

std::uint8_t DosMachine::current_disk() { return static_cast<std::uint8_t>(call(registers(0x1900)).ax); }

std::uint16_t DosMachine::dos_version() { return call(registers(0x3000)).ax; }

FreeSpace DosMachine::free_space(std::uint8_t drive) {
    DosRegisters r = registers(0x3600);
    r.dx = drive;
    r = call(r);
    if (r.ax == INVALID_DRIVE_MARK) return {INVALID_DRIVE_MARK, 0, 0, 0};
    return {r.ax, r.bx, r.cx, r.dx};
}

Result DosMachine::make_dir(const char* path) { return result(call(with_dx(0x3900, path))); }

Result DosMachine::change_dir(const char* path) { return result(call(with_dx(0x3B00, path))); }

Result DosMachine::create(const char* path, std::uint8_t attributes) {
    DosRegisters r = with_dx(0x3C00, path);
    r.cx = attributes;
    return result(call(r));
}

Result DosMachine::open(const char* path, std::uint8_t access_mode) {
    return result(call(with_dx(static_cast<std::uint16_t>(0x3D00 | access_mode), path)));
}

Result DosMachine::close(std::uint16_t handle) {
    DosRegisters r = registers(0x3E00);
    r.bx = handle;
    return result(call(r));
}

Result DosMachine::read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
    DosRegisters r = with_dx(0x3F00, buffer.data());
    r.bx = handle;
    r.cx = capped(buffer.size());
    return result(call(r));
}

Result DosMachine::write(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
    DosRegisters r = with_dx(0x4000, bytes.data());
    r.bx = handle;
    r.cx = capped(bytes.size());
    return result(call(r));
}

SeekResult DosMachine::seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) {
    DosRegisters r = registers(static_cast<std::uint16_t>(0x4200 | origin));
    r.bx = handle;
    const auto position = static_cast<std::uint32_t>(offset);
    r.cx = static_cast<std::uint16_t>(position >> 16);
    r.dx = static_cast<std::uint16_t>(position);
    r = call(r);
    if ((r.flags & CARRY) != 0) return {true, r.ax};
    return {false, static_cast<std::uint32_t>(r.dx) << 16 | r.ax};
}

Result DosMachine::create_unique(std::span<char> path, std::uint8_t attributes) {
    // DOS writes the name it chose behind the directory: refuse a buffer
    // without room for it rather than let DOS write past its end.
    std::size_t end = 0;
    while (end < path.size() && path[end] != '\0') ++end;
    if (end >= path.size() || path.size() - end < UNIQUE_NAME_ROOM) return {true, ERROR_INVALID_ACCESS};
    DosRegisters r = with_dx(0x5A00, path.data());
    r.cx = attributes;
    return result(call(r));
}

Result DosMachine::delete_file(const char* path) { return result(call(with_dx(0x4100, path))); }

Result DosMachine::rename(const char* old_path, const char* new_path) {
    DosRegisters r = with_dx(0x5600, old_path);
    const SegmentOffset to = far_of(new_path);
    r.es = to.segment;
    r.di = to.offset;
    return result(call(r));
}

Result DosMachine::current_dir(std::uint8_t drive, std::span<char, 64> path) {
    DosRegisters r = registers(0x4700);
    r.dx = drive;
    const SegmentOffset at = far_of(path.data());
    r.ds = at.segment;
    r.si = at.offset;
    return result(call(r));
}

void DosMachine::set_dta() { static_cast<void>(call(with_dx(0x1A00, dta_))); }

Result DosMachine::find_first(const char* pattern, std::uint8_t attributes, FindData& dta) {
    set_dta();
    DosRegisters r = with_dx(0x4E00, pattern);
    r.cx = attributes;
    r = call(r);
    if ((r.flags & CARRY) == 0) to_find_data(dta_, dta);
    return result(r);
}

Result DosMachine::find_next(FindData& dta) {
    // The search goes on from the state DOS left in the caller's copy.
    for (int i = 0; i < 21; ++i) dta_[i] = dta.reserved[i];
    set_dta();
    const DosRegisters r = call(registers(0x4F00));
    if ((r.flags & CARRY) == 0) to_find_data(dta_, dta);
    return result(r);
}

void DosMachine::terminate(std::uint8_t return_code) {
    DosRegisters r = registers(static_cast<std::uint16_t>(0x4C00 | return_code));
    dos_call(&r);
    __builtin_unreachable();
}

std::span<const std::uint8_t> DosMachine::environment_block() { return {environment_, environment_length_}; }

std::span<const std::uint8_t> DosMachine::command_tail() {
    // The PSP opens the near segment, so its tail is near memory.
    std::uint8_t length = far_byte(near_segment(), PSP_TAIL_LENGTH);
    if (length > MAX_TAIL) length = MAX_TAIL;
    return {reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(PSP_TAIL)), length};
}

std::uint8_t DosMachine::get_video_mode() {
    return static_cast<std::uint8_t>(call(registers(0x0F00, 0x10)).ax);
}

void DosMachine::set_video_mode(std::uint8_t mode) { static_cast<void>(call(registers(mode, 0x10))); }

void DosMachine::read_dac_block(std::uint8_t first, std::uint16_t count, std::span<std::uint8_t> buffer) {
    DosRegisters r = registers(0x1017, 0x10);
    r.bx = first;
    r.cx = count;
    const SegmentOffset at = far_of(buffer.data());
    r.es = at.segment;
    r.dx = at.offset;
    static_cast<void>(call(r));
}

std::uint16_t DosMachine::flags_round_trip(std::uint16_t value) {
    std::uint16_t out;
    asm volatile("pushfw\n\tpushw %1\n\tpopfw\n\tpushfw\n\tpopw %0\n\tpopfw" : "=r"(out) : "r"(value) : "cc");
    return out;
}

}  // namespace dos
