// A SimMachine with the faults SimMachine itself cannot stage: files that
// refuse to open or to be read by name, a refused rename, an unknown
// current directory.
#pragma once

#include <set>
#include <string>

#include "dos/sim/forwarding_machine.h"
#include "dos/sim/sim_machine.h"

namespace diskcheck::testing {

class FaultyMachine final : public dos::ForwardingMachine {
  public:
    explicit FaultyMachine(dos::SimMachine& sim) : ForwardingMachine(sim), sim_(sim) {}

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

  private:
    dos::SimMachine& sim_;
    std::set<std::uint16_t> unreadable_;
};

}  // namespace diskcheck::testing
