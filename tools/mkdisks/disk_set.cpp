#include "tools/mkdisks/disk_set.h"

#include <span>

#include "dos/host/platform/utf8_path.h"
#include "tools/mkdisks/checker_table.h"
#include "tools/mkdisks/error.h"
#include "tools/mkdisks/file_io.h"
#include "tools/mkdisks/number_text.h"

namespace mkdisks {

namespace fs = std::filesystem;

DistributionSet make_distribution_set(const SetInputs& inputs, const Floppy& floppy) {
    if (!fs::is_regular_file(inputs.install_program)) {
        throw Error("cannot find the installer " + dos::host::platform::utf8_of(inputs.install_program) +
                    ".");
    }
    if (!fs::is_regular_file(inputs.checker_program)) {
        throw Error("cannot find the checker " + dos::host::platform::utf8_of(inputs.checker_program) + ".");
    }
    const std::vector<std::uint8_t> checker = read_whole_file(inputs.checker_program);
    const std::vector<std::uint8_t> installer = read_whole_file(inputs.install_program);
    const std::uint64_t checker_size = checker_size_with_table(checker, 4);
    const std::vector<DiskFile> fixed{{INSTALL_NAME, installer.size()},
                                      {"README.TXT", inputs.readme.size()},
                                      {"KORVAL.0", inputs.game_executable.size()},
                                      {CHECKER_NAME, checker_size}};
    DistributionSet set;
    set.plan = plan_disks(floppy, fixed, inputs.korval_dat.size());

    const std::span<const std::uint8_t> dat(inputs.korval_dat);
    const std::span<const std::uint8_t> korval1 = dat.first(set.plan.korval1_size);
    const std::span<const std::uint8_t> korval2 = dat.subspan(set.plan.korval1_size);
    // The order of the shipped table: KORVAL.0, KORVAL.1, INSTALL.EXE, README.TXT.
    std::vector<std::uint8_t> checker_on_disk = checker_with_table(checker, CHECKER_NAME,
                                                                   {{"KORVAL.0", inputs.game_executable},
                                                                    {"KORVAL.1", korval1},
                                                                    {INSTALL_NAME, installer},
                                                                    {"README.TXT", inputs.readme}});
    if (checker_on_disk.size() != checker_size) {
        throw Error("the checker came out at " + with_commas(checker_on_disk.size()) + " bytes, not the " +
                    with_commas(checker_size) + " its trial build gave; disk 1 may not fit.");
    }
    set.disk1_files = {{"KORVAL.0", inputs.game_executable},
                       {"KORVAL.1", {korval1.begin(), korval1.end()}},
                       {INSTALL_NAME, installer},
                       {"README.TXT", inputs.readme},
                       {CHECKER_NAME, std::move(checker_on_disk)}};
    set.disk2_files = {{"KORVAL.2", {korval2.begin(), korval2.end()}}};
    return set;
}

std::vector<DiskFile> sizes_of(const std::vector<SetFile>& files) {
    std::vector<DiskFile> sizes;
    for (const SetFile& file : files) sizes.push_back({file.name, file.bytes.size()});
    return sizes;
}

}  // namespace mkdisks
