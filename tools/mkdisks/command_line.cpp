#include "tools/mkdisks/command_line.h"

#include "dos/host/platform/utf8_path.h"
#include "tools/mkdisks/usage_error.h"

namespace mkdisks {

namespace {

// A path from the command line, which is UTF-8.
std::filesystem::path host_path(const std::string& text) { return dos::host::platform::path_from_utf8(text); }

bool takes_value(const std::string& option) {
    return option == "--install" || option == "--diskcheck" || option == "--dat";
}

}  // namespace

std::string usage_text() {
    return "usage: mkdisks [OPTIONS] GAME_EXE README_TXT DATA OUT_DIR\n"
           "       mkdisks demo [OPTIONS] OUT_DIR\n"
           "       mkdisks verify [--json | --hashes] [--dat FILE] DISK...\n"
           "       mkdisks dat DISK...\n"
           "\n"
           "Makes a two-disk distribution set of Korval Thrane in OUT_DIR/disk1 and\n"
           "OUT_DIR/disk2: GAME_EXE becomes KORVAL.0, DATA is packed into KORVAL.DAT\n"
           "(installed as KORVAL.LFF), split into KORVAL.1 and KORVAL.2 to fill 1.44 MB\n"
           "floppies. \"demo\" first writes a generated game to OUT_DIR (KORVAL.EXE,\n"
           "README.TXT, KORVAL.LFF) and makes its set. \"verify\" checks each DISK (a folder\n"
           "or a FAT disk image) against the table of its DISKCHEK.EXE, names the files no\n"
           "table holds, then finds the set among the disks, in any order, and runs the\n"
           "installer over it. The status is 0 only when every listed file is OK, every\n"
           "disk and file can be read and the set would install. \"dat\" writes a\n"
           "Logiqx XML DAT of the disks' files and images to standard output.\n"
           "\n"
           "  --install PATH    the installer to ship as INSTALL.EXE (default: the built one)\n"
           "  --diskcheck PATH  the checker to ship as DISKCHEK.EXE (default: the built one)\n"
           "  --images          also write OUT_DIR/disk1.img and OUT_DIR/disk2.img,\n"
           "                    1.44 MB FAT12 images for PC emulators\n"
           "  --json            verify: one JSON document, a record per disk and file and\n"
           "                    one for the set\n"
           "  --hashes          verify: also each file's, image's and volume's size,\n"
           "                    CRC-32 and SHA-1\n"
           "  --dat FILE        verify: also hold the disks against the DAT FILE\n"
           "  --                every word after it is an operand\n"
           "  -h, --help        show this text\n"
           "  --version         show the kit's version and licence\n";
}

Command parse_command_line(const std::vector<std::string>& args, const std::filesystem::path& default_install,
                           const std::filesystem::path& default_checker) {
    Command command;
    command.install_program = default_install;
    command.checker_program = default_checker;
    std::vector<std::string> operands;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!options_end && arg == "-h") return Command{};
        if (options_end || !arg.starts_with("--")) {
            operands.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--help") {
            return Command{};
        } else if (arg == "--version") {
            Command version;
            version.kind = Command::Kind::VERSION;
            return version;
        } else if (arg == "--images") {
            command.images = true;
        } else if (arg == "--json") {
            command.json = true;
        } else if (arg == "--hashes") {
            command.hashes = true;
        } else if (takes_value(arg)) {
            if (i + 1 == args.size()) throw UsageError(arg + " needs a path.");
            const std::string& value = args[++i];
            if (arg == "--install") command.install_program = host_path(value);
            if (arg == "--diskcheck") command.checker_program = host_path(value);
            if (arg == "--dat") command.dat = host_path(value);
        } else {
            throw UsageError("unknown option " + arg + ".");
        }
    }
    const std::string first = operands.empty() ? std::string() : operands[0];
    if (first == "verify" || first == "dat") {
        if (operands.size() < 2) throw UsageError(first + " takes one or more disks, folders or images.");
        if (first == "dat" && (command.json || command.hashes || !command.dat.empty()))
            throw UsageError("dat takes no --json, --hashes or --dat.");
        command.kind = first == "verify" ? Command::Kind::VERIFY : Command::Kind::DAT;
        for (auto it = operands.begin() + 1; it != operands.end(); ++it)
            command.disks.push_back(host_path(*it));
        return command;
    }
    if (!command.dat.empty()) throw UsageError("--dat is verify's.");
    if (first == "demo") {
        if (operands.size() != 2) throw UsageError("demo takes one folder, OUT_DIR.");
        command.kind = Command::Kind::DEMO;
        command.out_dir = host_path(operands[1]);
    } else {
        if (operands.size() != 4) throw UsageError("expected GAME_EXE README_TXT DATA OUT_DIR.");
        command.kind = Command::Kind::MAKE_SET;
        command.game_executable = host_path(operands[0]);
        command.readme = host_path(operands[1]);
        command.data = host_path(operands[2]);
        command.out_dir = host_path(operands[3]);
    }
    if (command.install_program.empty())
        throw UsageError("no installer was built with mkdisks; give --install.");
    if (command.checker_program.empty())
        throw UsageError("no checker was built with mkdisks; give --diskcheck.");
    return command;
}

bool wants_json(const std::vector<std::string>& args) {
    bool json = false;
    std::string first;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            if (first.empty() && i + 1 < args.size()) first = args[i + 1];
            break;
        }
        if (arg == "--json") json = true;
        if (takes_value(arg)) {
            ++i;
        } else if (first.empty() && !arg.starts_with("--")) {
            first = arg;
        }
    }
    return json && first == "verify";
}

}  // namespace mkdisks
