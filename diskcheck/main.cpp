// The checker on the host: a HostMachine and the table position that the
// build stamped into this very executable.
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "diskcheck/byte_order.h"
#include "diskcheck/checker.h"
#include "diskcheck/stamp_field.h"
#include "dos/host/host_machine.h"

namespace {

namespace fs = std::filesystem;

std::int32_t database_offset() {
    // Volatile, so the value is read from the stamped file image instead
    // of being folded to the zero it was linked with.
    static const volatile diskcheck::StampField field = diskcheck::unstamped_field();
    std::uint8_t value[4];
    for (int i = 0; i < 4; ++i) {
        value[i] = field.value[i];
    }
    return static_cast<std::int32_t>(diskcheck::load_le32(value));
}

// Build mode puts a new file in this executable's place; DOS runs any
// .EXE, the host only one with execute permission, so the new file gets
// the permissions the old one had.
class OwnPermissions {
  public:
    OwnPermissions() {
        std::error_code error;
        path_ = fs::canonical("/proc/self/exe", error);
        if (!error) {
            permissions_ = fs::status(path_, error).permissions();
        }
        known_ = !error;
    }

    void restore() const {
        std::error_code error;
        if (known_ && fs::is_regular_file(path_, error) &&
            fs::status(path_, error).permissions() != permissions_) {
            fs::permissions(path_, permissions_, error);
        }
    }

  private:
    fs::path path_;
    fs::perms permissions_ = fs::perms::none;
    bool known_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const OwnPermissions own_permissions;
    const auto machine = dos::HostMachine::start(argc, argv);
    const std::uint8_t status = diskcheck::run_checker(*machine, database_offset());
    own_permissions.restore();
    machine->terminate(status);
}
