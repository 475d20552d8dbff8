// A machine that hands every service on to another one. Tests derive from
// it to watch or fail a few services and leave the rest to the SimMachine.
#pragma once

#include <cstdlib>

#include "dos/machine.h"

namespace dos {

// Passes service calls to a second Machine with the same arguments and hands its answers back
// unchanged. A derived class overrides the services it wants to watch or fail, and its override
// can still call the version here to reach the inner machine. The wrapper keeps no state but the
// reference, so open handles, the current drive and the rest live wherever the inner machine holds
// them.
class ForwardingMachine : public Machine {
  public:
    // The inner machine is borrowed, not owned: it must outlive this object. Calls made on it
    // directly act on the same state as calls made through here.
    explicit ForwardingMachine(Machine& inner) : inner_(inner) {}

    std::uint8_t read_char_no_echo() override { return inner_.read_char_no_echo(); }
    std::uint8_t select_disk(std::uint8_t drive) override { return inner_.select_disk(drive); }
    std::uint8_t current_disk() override { return inner_.current_disk(); }
    std::uint16_t dos_version() override { return inner_.dos_version(); }
    FreeSpace free_space(std::uint8_t drive) override { return inner_.free_space(drive); }
    Result make_dir(const char* path) override { return inner_.make_dir(path); }
    Result change_dir(const char* path) override { return inner_.change_dir(path); }
    Result create(const char* path, std::uint8_t attributes) override {
        return inner_.create(path, attributes);
    }
    Result open(const char* path, std::uint8_t access_mode) override {
        return inner_.open(path, access_mode);
    }
    Result close(std::uint16_t handle) override { return inner_.close(handle); }
    // The span is only a view, so the inner machine fills the caller's own buffer. An override
    // that alters the data must do so after this call returns.
    Result read(std::uint16_t handle, std::span<std::uint8_t> buffer) override {
        return inner_.read(handle, buffer);
    }
    Result write(std::uint16_t handle, std::span<const std::uint8_t> bytes) override {
        return inner_.write(handle, bytes);
    }
    SeekResult seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) override {
        return inner_.seek(handle, origin, offset);
    }
    // The inner machine picks the name and creates the file by itself. SimMachine calls its own
    // create() for that, so an override of create() in a derived class does not see those files.
    Result create_unique(std::span<char> path, std::uint8_t attributes) override {
        return inner_.create_unique(path, attributes);
    }
    Result delete_file(const char* path) override { return inner_.delete_file(path); }
    Result rename(const char* old_path, const char* new_path) override {
        return inner_.rename(old_path, new_path);
    }
    Result current_dir(std::uint8_t drive, std::span<char, 64> path) override {
        return inner_.current_dir(drive, path);
    }
    Result find_first(const char* pattern, std::uint8_t attributes, FindData& dta) override {
        return inner_.find_first(pattern, attributes, dta);
    }
    Result find_next(FindData& dta) override { return inner_.find_next(dta); }
    // SimMachine ends the program by throwing ProgramEnd, which passes through this frame to the
    // test. The abort is reached only if an inner machine returns, which a noreturn function must
    // not do.
    [[noreturn]] void terminate(std::uint8_t return_code) override {
        inner_.terminate(return_code);
        std::abort();  // a virtual call does not carry the inner noreturn
    }
    std::span<const std::uint8_t> environment_block() override { return inner_.environment_block(); }
    std::span<const std::uint8_t> command_tail() override { return inner_.command_tail(); }
    std::uint8_t get_video_mode() override { return inner_.get_video_mode(); }
    void set_video_mode(std::uint8_t mode) override { inner_.set_video_mode(mode); }
    void read_dac_block(std::uint8_t first, std::uint16_t count, std::span<std::uint8_t> buffer) override {
        inner_.read_dac_block(first, count, buffer);
    }
    std::uint16_t flags_round_trip(std::uint16_t value) override { return inner_.flags_round_trip(value); }

  private:
    Machine& inner_;
};

}  // namespace dos
