#include "tools/mkdisks/verify_command.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "tools/exit_status.h"
#include "tools/mkdisks/dat_check.h"
#include "tools/mkdisks/dat_reader.h"
#include "tools/mkdisks/set_check.h"
#include "tools/mkdisks/verify_disk.h"
#include "tools/mkdisks/verify_report.h"

namespace mkdisks {

int verify_disks(const std::vector<std::filesystem::path>& disks, const VerifyOptions& options,
                 std::ostream& out) {
    const std::optional<Dat> dat = options.dat.empty() ? std::nullopt : std::optional(read_dat(options.dat));
    VerifyReport report;
    for (const std::filesystem::path& disk : disks) {
        try {
            report.disks.push_back(check_disk(disk));
        } catch (const std::exception& error) {
            // The host failed the tool itself (no scratch folder, say): this
            // disk is a failure with that reason, and the others go on.
            DiskCheck failed;
            failed.disk = disk;
            failed.reason = error.what();
            report.disks.push_back(std::move(failed));
        }
    }
    report.set = check_set(report.disks);
    report.order = report_order(report.set, report.disks.size());
    if (dat) report.dat = check_against_dat(*dat, options.dat, report.disks, report.order);
    if (options.json) {
        write_json(report, out);
    } else {
        write_text(report, options.hashes, out);
    }
    const bool disks_ok =
        std::none_of(report.disks.begin(), report.disks.end(), [](const DiskCheck& d) { return d.failed(); });
    const bool dat_ok = !report.dat || report.dat->matches();
    return disks_ok && report.set.would_install() && dat_ok ? tools::EXIT_DONE : tools::EXIT_FAILED;
}

}  // namespace mkdisks
