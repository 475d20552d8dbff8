// A SimMachine with the faults SimMachine itself cannot stage: files that
// refuse to open or to be read by name, renames as each kind of system
// answers them, an unknown current directory; it logs deletes and renames.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dos/sim/forwarding_machine.h"
#include "dos/sim/sim_machine.h"

namespace diskcheck::testing {

class FaultyMachine final : public dos::ForwardingMachine {
  public:
    explicit FaultyMachine(dos::SimMachine& sim) : ForwardingMachine(sim), sim_(sim) {}

    enum class Rename {
        AS_SIMULATED,
        REPLACING,          // onto an existing file in one step, as a POSIX host does
        REFUSING_EXISTING,  // never onto an existing file, as DOS does
        REFUSING,           // never at all
    };

    std::set<std::string> cant_open;
    std::set<std::string> cant_read;
    Rename rename_mode = Rename::AS_SIMULATED;
    // Renames refused whatever the mode, by their number (the first is 1).
    std::set<std::size_t> failing_renames;
    bool fail_current_dir = false;
    bool fail_create_unique = false;
    // Every delete and rename asked for, in order: "delete X", "rename X Y".
    std::vector<std::string> calls;
    // Called before each rename that is not refused is carried out.
    std::function<void(const char* old_path, const char* new_path)> on_rename;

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
    dos::Result delete_file(const char* path) override {
        calls.push_back(std::string("delete ") + path);
        return sim_.delete_file(path);
    }
    dos::Result rename(const char* old_path, const char* new_path) override {
        calls.push_back(std::string("rename ") + old_path + " " + new_path);
        if (failing_renames.count(++renames_) != 0) {
            return {true, dos::ERROR_ACCESS_DENIED};
        }
        if (on_rename) {
            on_rename(old_path, new_path);
        }
        const bool taken = sim_.exists(new_path);
        switch (rename_mode) {
            case Rename::AS_SIMULATED:
                break;
            case Rename::REPLACING:
                if (taken && sim_.exists(old_path) && !sim_.delete_file(new_path).ok()) {
                    return {true, dos::ERROR_ACCESS_DENIED};
                }
                break;
            case Rename::REFUSING_EXISTING:
                if (taken) {
                    return {true, dos::ERROR_ACCESS_DENIED};
                }
                break;
            case Rename::REFUSING:
                return {true, dos::ERROR_ACCESS_DENIED};
        }
        return sim_.rename(old_path, new_path);
    }
    dos::Result create_unique(std::span<char> path, std::uint8_t attributes) override {
        return fail_create_unique ? dos::Result{true, dos::ERROR_ACCESS_DENIED}
                                  : sim_.create_unique(path, attributes);
    }
    dos::Result current_dir(std::uint8_t drive, std::span<char, 64> path) override {
        return fail_current_dir ? dos::Result{true, dos::ERROR_INVALID_DRIVE} : sim_.current_dir(drive, path);
    }

  private:
    dos::SimMachine& sim_;
    std::set<std::uint16_t> unreadable_;
    std::size_t renames_ = 0;
};

}  // namespace diskcheck::testing
