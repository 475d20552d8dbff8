#include "tools/mkdisks/disk_set.h"

#include <span>

#include "tools/mkdisks/checker_table.h"
#include "tools/mkdisks/error.h"
#include "tools/mkdisks/file_io.h"
#include "tools/mkdisks/number_text.h"

namespace mkdisks {

namespace fs = std::filesystem;

namespace {

// The checker's table lists whatever a disk folder holds, so a set is only
// ever written into empty folders.
void require_empty_or_absent(const fs::path& dir) {
    if (fs::exists(dir) && (!fs::is_directory(dir) || !fs::is_empty(dir))) {
        throw Error(dir.string() +
                    " exists and is not an empty folder; remove it or choose another output folder.");
    }
}

}  // namespace

DistributionSet write_distribution_set(const SetInputs& inputs, const fs::path& out_dir,
                                       const Floppy& floppy) {
    DistributionSet set;
    set.disk1 = out_dir / "disk1";
    set.disk2 = out_dir / "disk2";
    if (!fs::is_regular_file(inputs.install_program)) {
        throw Error("cannot find the installer " + inputs.install_program.string() + ".");
    }
    require_empty_or_absent(set.disk1);
    require_empty_or_absent(set.disk2);

    if (!fs::is_regular_file(inputs.checker_program)) {
        throw Error("cannot find the checker " + inputs.checker_program.string() + ".");
    }
    const std::vector<std::uint8_t> checker = read_whole_file(inputs.checker_program);
    const std::vector<std::uint8_t> installer = read_whole_file(inputs.install_program);
    const std::uint64_t checker_size = checker_size_with_table(checker, 4);
    const std::vector<DiskFile> fixed{{INSTALL_NAME, fs::file_size(inputs.install_program)},
                                      {"README.TXT", inputs.readme.size()},
                                      {"KORVAL.0", inputs.game_executable.size()},
                                      {CHECKER_NAME, checker_size}};
    set.plan = plan_disks(floppy, fixed, inputs.korval_dat.size());

    fs::create_directories(set.disk1);
    fs::create_directories(set.disk2);
    const std::span<const std::uint8_t> dat(inputs.korval_dat);
    const std::span<const std::uint8_t> korval1 = dat.first(set.plan.korval1_size);
    // The order of the shipped table: KORVAL.0, KORVAL.1, INSTALL.EXE, README.TXT.
    const std::vector<std::uint8_t> checker_on_disk =
        checker_with_table(checker, CHECKER_NAME,
                           {{"KORVAL.0", inputs.game_executable},
                            {"KORVAL.1", korval1},
                            {INSTALL_NAME, installer},
                            {"README.TXT", inputs.readme}});
    write_whole_file(set.disk1 / "KORVAL.0", inputs.game_executable);
    write_whole_file(set.disk1 / "KORVAL.1", korval1);
    write_whole_file(set.disk1 / INSTALL_NAME, installer);
    write_whole_file(set.disk1 / "README.TXT", inputs.readme);
    write_whole_file(set.disk1 / CHECKER_NAME, checker_on_disk);
    write_whole_file(set.disk2 / "KORVAL.2", dat.subspan(set.plan.korval1_size));

    for (const char* name : {"KORVAL.0", "KORVAL.1", INSTALL_NAME, "README.TXT", CHECKER_NAME}) {
        set.disk1_files.push_back({name, fs::file_size(set.disk1 / name)});
    }
    set.disk2_files.push_back({"KORVAL.2", fs::file_size(set.disk2 / "KORVAL.2")});
    if (set.disk1_files.back().size != checker_size) {
        throw Error("the checker came out at " + with_commas(set.disk1_files.back().size) +
                    " bytes, not the " + with_commas(checker_size) +
                    " its trial build gave; disk 1 may not fit.");
    }
    return set;
}

}  // namespace mkdisks
