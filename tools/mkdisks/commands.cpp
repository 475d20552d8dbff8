#include "tools/mkdisks/commands.h"

#include "tools/mkdisks/demo_game.h"
#include "tools/mkdisks/disk_image.h"
#include "tools/mkdisks/disk_set.h"
#include "tools/mkdisks/error.h"
#include "tools/mkdisks/file_io.h"
#include "tools/mkdisks/set_report.h"
#include "tools/mkdisks/verify_command.h"

namespace mkdisks {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t DISK1_SERIAL = 0x4B540001;
constexpr std::uint32_t DISK2_SERIAL = 0x4B540002;

void make_set(const Command& command, const GameFiles& game, const Packer& packer, std::ostream& out) {
    SetInputs inputs{game.executable, game.readme, packer(game.data), command.install_program,
                     command.checker_program};
    const DistributionSet set = write_distribution_set(inputs, command.out_dir, FLOPPY_1440);
    out << describe_set(set, FLOPPY_1440);
    if (command.images) {
        std::vector<std::string> disk1_names;
        for (const DiskFile& file : set.disk1_files) disk1_names.push_back(file.name);
        write_disk_image(command.out_dir / "disk1.img", set.disk1, disk1_names, "KORDISK1", DISK1_SERIAL);
        write_disk_image(command.out_dir / "disk2.img", set.disk2, {"KORVAL.2"}, "KORDISK2", DISK2_SERIAL);
        out << "images " << (command.out_dir / "disk1.img").string() << " and "
            << (command.out_dir / "disk2.img").string() << "\n";
    }
}

}  // namespace

int run_command(const Command& command, const Packer& packer, std::ostream& out) {
    if (command.kind == Command::Kind::VERIFY) return verify_disks(command.disks, {command.json, command.hashes}, out);
    if (command.kind == Command::Kind::DEMO) {
        const GameFiles game = make_demo_game();
        make_set(command, game, packer, out);
        // Beside the set, the game as an installation must leave it.
        write_whole_file(command.out_dir / "KORVAL.EXE", game.executable);
        write_whole_file(command.out_dir / "README.TXT", game.readme);
        write_whole_file(command.out_dir / "KORVAL.LFF", game.data);
    } else if (command.kind == Command::Kind::MAKE_SET) {
        make_set(command,
                 {read_whole_file(command.game_executable), read_whole_file(command.readme),
                  read_whole_file(command.data)},
                 packer, out);
    }
    return 0;
}

}  // namespace mkdisks
