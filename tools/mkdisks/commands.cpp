#include "tools/mkdisks/commands.h"

#include "dos/host/platform/utf8_path.h"
#include "tools/exit_status.h"
#include "tools/mkdisks/dat_file.h"
#include "tools/mkdisks/demo_game.h"
#include "tools/mkdisks/disk_image.h"
#include "tools/mkdisks/disk_set.h"
#include "tools/mkdisks/error.h"
#include "tools/mkdisks/file_io.h"
#include "tools/mkdisks/file_time.h"
#include "tools/mkdisks/set_outputs.h"
#include "tools/mkdisks/set_report.h"
#include "tools/mkdisks/verify_command.h"

namespace mkdisks {

namespace {

// Fixed, as the time is: the same inputs make the same images.
constexpr std::uint32_t DISK1_SERIAL = 0x4B540001;
constexpr std::uint32_t DISK2_SERIAL = 0x4B540002;

// The demo also leaves its game beside the set, as an installation of the
// set must give it back.
void make_set(const Command& command, const GameFiles& game, bool with_game, const Packer& packer,
              std::ostream& out) {
    SetOutputs outputs(command.out_dir, command.images, command.file_time);
    const SetInputs inputs{game.executable, game.readme, packer(game.data), command.install_program,
                           command.checker_program};
    const DistributionSet set = make_distribution_set(inputs, FLOPPY_1440);
    outputs.write_disks(set);
    if (command.images) {
        const dos::fat::Stamp stamp = dos_stamp(command.file_time);
        outputs.add_image("disk1.img", make_disk_image(set.disk1_files, "KORDISK1", DISK1_SERIAL, stamp));
        outputs.add_image("disk2.img", make_disk_image(set.disk2_files, "KORDISK2", DISK2_SERIAL, stamp));
    }
    if (with_game) {
        outputs.add_file("KORVAL.EXE", game.executable);
        outputs.add_file("README.TXT", game.readme);
        outputs.add_file("KORVAL.LFF", game.data);
    }
    outputs.commit();
    out << describe_set(set, outputs.disk1(), outputs.disk2(), FLOPPY_1440);
    if (command.images) {
        out << "images " << dos::host::platform::utf8_of(command.out_dir / "disk1.img") << " and "
            << dos::host::platform::utf8_of(command.out_dir / "disk2.img") << "\n";
    }
}

}  // namespace

int run_command(const Command& command, const Packer& packer, std::string_view version, std::ostream& out) {
    if (command.kind == Command::Kind::VERIFY)
        return verify_disks(command.disks, {command.json, command.hashes, command.dat}, out);
    if (command.kind == Command::Kind::DAT) {
        out << dat_of_disks(command.disks, version);
        return tools::EXIT_DONE;
    }
    if (command.kind == Command::Kind::DEMO) {
        make_set(command, make_demo_game(), true, packer, out);
    } else if (command.kind == Command::Kind::MAKE_SET) {
        make_set(command,
                 {read_whole_file(command.game_executable), read_whole_file(command.readme),
                  read_whole_file(command.data)},
                 false, packer, out);
    }
    return tools::EXIT_DONE;
}

}  // namespace mkdisks
