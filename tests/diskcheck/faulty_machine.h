// A SimMachine with the faults SimMachine itself cannot stage: files that
// refuse to open or to be read by name, a refused rename, an unknown
// current directory.
#pragma once

#include <set>
#include <string>

#include "dos/sim/sim_machine.h"

namespace diskcheck::testing {

class FaultyMachine final : public dos::Machine {
  public:
    explicit FaultyMachine(dos::SimMachine& sim) : sim_(sim) {}

    std::set<std::string> cant_open;
    std::set<std::string> cant_read;
    bool fail_rename = false;
    bool fail_current_dir = false;

    dos::Result open(const char* path, std::uint8_t access_mode) override {
        if (cant_open.count(path) != 0) {
            return {true, dos::ERROR_ACCESS_DENIED};
        }
        const dos::Result result = sim_.open(path, access_mode);
        if (result.ok() && cant_read.count(path) != 0) {
            unreadable_.insert(result.value);
        }
        return result;
    }
    dos::Result close(std::uint16_t handle) override {
        unreadable_.erase(handle);
        return sim_.close(handle);
    }
    dos::Result read(std::uint16_t handle, std::span<std::uint8_t> buffer) override {
        if (unreadable_.count(handle) != 0) {
            return {true, 0x1F};  // general failure
        }
        return sim_.read(handle, buffer);
    }
    dos::Result rename(const char* old_path, const char* new_path) override {
        return fail_rename ? dos::Result{true, dos::ERROR_ACCESS_DENIED} : sim_.rename(old_path, new_path);
    }
    dos::Result current_dir(std::uint8_t drive, std::span<char, 64> path) override {
        return fail_current_dir ? dos::Result{true, dos::ERROR_INVALID_DRIVE} : sim_.current_dir(drive, path);
    }

    std::uint8_t read_char_no_echo() override { return sim_.read_char_no_echo(); }
    std::uint8_t select_disk(std::uint8_t drive) override { return sim_.select_disk(drive); }
    std::uint8_t current_disk() override { return sim_.current_disk(); }
    std::uint16_t dos_version() override { return sim_.dos_version(); }
    dos::FreeSpace free_space(std::uint8_t drive) override { return sim_.free_space(drive); }
    dos::Result make_dir(const char* path) override { return sim_.make_dir(path); }
    dos::Result change_dir(const char* path) override { return sim_.change_dir(path); }
    dos::Result create(const char* path, std::uint8_t attributes) override {
        return sim_.create(path, attributes);
    }
    dos::Result write(std::uint16_t handle, std::span<const std::uint8_t> bytes) override {
        return sim_.write(handle, bytes);
    }
    dos::SeekResult seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) override {
        return sim_.seek(handle, origin, offset);
    }
    dos::Result delete_file(const char* path) override { return sim_.delete_file(path); }
    dos::Result find_first(const char* pattern, std::uint8_t attributes, dos::FindData& dta) override {
        return sim_.find_first(pattern, attributes, dta);
    }
    dos::Result find_next(dos::FindData& dta) override { return sim_.find_next(dta); }
    [[noreturn]] void terminate(std::uint8_t return_code) override { sim_.terminate(return_code); }
    std::span<const std::uint8_t> environment_block() override { return sim_.environment_block(); }
    std::span<const std::uint8_t> command_tail() override { return sim_.command_tail(); }
    std::uint8_t get_video_mode() override { return sim_.get_video_mode(); }
    void set_video_mode(std::uint8_t mode) override { sim_.set_video_mode(mode); }
    void read_dac_block(std::uint8_t first, std::uint16_t count, std::span<std::uint8_t> buffer) override {
        sim_.read_dac_block(first, count, buffer);
    }
    std::uint16_t flags_round_trip(std::uint16_t value) override { return sim_.flags_round_trip(value); }

  private:
    dos::SimMachine& sim_;
    std::set<std::uint16_t> unreadable_;
};

}  // namespace diskcheck::testing
