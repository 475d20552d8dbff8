#include "tools/mkdisks/command_line.h"

#include "tools/mkdisks/usage_error.h"

namespace mkdisks {

std::string usage_text() {
    return "usage: mkdisks [OPTIONS] GAME_EXE README_TXT DATA OUT_DIR\n"
           "       mkdisks demo [OPTIONS] OUT_DIR\n"
           "       mkdisks verify [--json | --hashes] DISK...\n"
           "\n"
           "Makes a two-disk distribution set of Korval Thrane in OUT_DIR/disk1 and\n"
           "OUT_DIR/disk2: GAME_EXE becomes KORVAL.0, DATA is packed into KORVAL.DAT\n"
           "(installed as KORVAL.LFF), split into KORVAL.1 and KORVAL.2 to fill 1.44 MB\n"
           "floppies. \"demo\" first writes a generated game to OUT_DIR (KORVAL.EXE,\n"
           "README.TXT, KORVAL.LFF) and makes its set. \"verify\" checks each DISK (a folder,\n"
           "a FAT image or an ImageDisk .IMD image) against the table of its DISKCHEK.EXE,\n"
           "names the files no table holds, then checks the disks as a set: complete, and\n"
           "its packed data unpacking whole. The status is 0 only when every listed file\n"
           "is OK, every disk and file can be read and the set would install.\n"
           "\n"
           "  --install PATH    the installer to ship as INSTALL.EXE (default: the built one)\n"
           "  --diskcheck PATH  the checker to ship as DISKCHEK.EXE (default: the built one)\n"
           "  --images          also write OUT_DIR/disk1.img and OUT_DIR/disk2.img,\n"
           "                    1.44 MB FAT12 images for PC emulators\n"
           "  --json            verify: one JSON document, a record per disk and file and\n"
           "                    one for the set\n"
           "  --hashes          verify: also each file's and image's size, CRC-32, SHA-1\n"
           "  --help            show this text\n"
           "  --version         show the kit's version\n";
}

Command parse_command_line(const std::vector<std::string>& args, const std::filesystem::path& default_install,
                           const std::filesystem::path& default_checker) {
    Command command;
    command.install_program = default_install;
    command.checker_program = default_checker;
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return Command{};
        if (arg == "--version") {
            Command version;
            version.kind = Command::Kind::VERSION;
            return version;
        }
        if (arg == "--images") {
            command.images = true;
        } else if (arg == "--json") {
            command.json = true;
        } else if (arg == "--hashes") {
            command.hashes = true;
        } else if (arg == "--install" || arg == "--diskcheck") {
            if (i + 1 == args.size()) throw UsageError(arg + " needs a path.");
            (arg == "--install" ? command.install_program : command.checker_program) = args[++i];
        } else if (arg.starts_with("--")) {
            throw UsageError("unknown option " + arg + ".");
        } else {
            operands.push_back(arg);
        }
    }
    if (!operands.empty() && operands[0] == "verify") {
        if (operands.size() < 2) throw UsageError("verify takes one or more disks, folders or images.");
        command.kind = Command::Kind::VERIFY;
        command.disks.assign(operands.begin() + 1, operands.end());
        return command;
    }
    if (!operands.empty() && operands[0] == "demo") {
        if (operands.size() != 2) throw UsageError("demo takes one folder, OUT_DIR.");
        command.kind = Command::Kind::DEMO;
        command.out_dir = operands[1];
    } else {
        if (operands.size() != 4) throw UsageError("expected GAME_EXE README_TXT DATA OUT_DIR.");
        command.kind = Command::Kind::MAKE_SET;
        command.game_executable = operands[0];
        command.readme = operands[1];
        command.data = operands[2];
        command.out_dir = operands[3];
    }
    if (command.install_program.empty())
        throw UsageError("no installer was built with mkdisks; give --install.");
    if (command.checker_program.empty())
        throw UsageError("no checker was built with mkdisks; give --diskcheck.");
    return command;
}

}  // namespace mkdisks
