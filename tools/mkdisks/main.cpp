// mkdisks: makes a Korval Thrane distribution set, or the demo set,
// verifies disks and writes their DAT.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "dos/host/platform/stream.h"
#include "dos/host/platform/process.h"
#include "tools/exit_status.h"
#include "tools/korpack/korval_dat.h"
#include "tools/mkdisks/command_line.h"
#include "tools/mkdisks/commands.h"
#include "tools/mkdisks/error.h"
#include "tools/mkdisks/file_time.h"
#include "tools/mkdisks/shipped_programs.h"
#include "tools/mkdisks/usage_error.h"
#include "tools/mkdisks/verify_report.h"
#include "tools/progress/progress_meter.h"
#include "version_text.h"

#ifndef KT_DEFAULT_INSTALL
#define KT_DEFAULT_INSTALL ""
#endif
#ifndef KT_DEFAULT_DISKCHECK
#define KT_DEFAULT_DISKCHECK ""
#endif
// From the folder of an installed mkdisks; the install rules set it.
#ifndef KT_INSTALLED_PROGRAMS_DIR
#define KT_INSTALLED_PROGRAMS_DIR "../share/korval-kit/floppy"
#endif

int main(int argc, char** argv) {
    dos::host::platform::binary_standard_streams();
    const std::vector<std::string> args = dos::host::platform::arguments(argc, argv);
    // verify --json answers with one document, whatever goes wrong.
    const bool json = mkdisks::wants_json(args);
    const auto fail = [json](const std::string& message) {
        if (json) mkdisks::write_json_error(message, std::cout);
        std::cerr << "mkdisks: " << message << "\n";
    };
    try {
        const mkdisks::ShippedPrograms shipped =
            mkdisks::find_shipped_programs(mkdisks::running_executable(), KT_INSTALLED_PROGRAMS_DIR,
                                           {KT_DEFAULT_INSTALL, KT_DEFAULT_DISKCHECK});
        mkdisks::Command command = mkdisks::parse_command_line(args, shipped.install, shipped.checker);
        if (command.kind == mkdisks::Command::Kind::HELP) {
            std::cout << mkdisks::usage_text();
            return tools::EXIT_DONE;
        }
        if (command.kind == mkdisks::Command::Kind::VERSION) {
            std::cout << "mkdisks" KT_VERSION_TEXT;
            return tools::EXIT_DONE;
        }
        if (command.kind == mkdisks::Command::Kind::MAKE_SET || command.kind == mkdisks::Command::Kind::DEMO) {
            command.file_time = mkdisks::file_time(std::getenv("SOURCE_DATE_EPOCH"));
        }
        return mkdisks::run_command(
            command,
            [](const std::vector<std::uint8_t>& data) {
                progress::Meter meter("mkdisks: packing", data.size());
                korpack::PackOptions options;
                options.progress = [&](std::uint64_t done) { meter.update(done); };
                return korpack::make_korval_dat(data, options);
            },
            KT_VERSION, std::cout);
    } catch (const mkdisks::UsageError& error) {
        fail(error.what());
        std::cerr << "\n" << mkdisks::usage_text();
        return tools::EXIT_USAGE;
    } catch (const mkdisks::Error& error) {
        fail(error.what());
        return error.status();
    } catch (const std::exception& error) {
        // Filesystem failures the steps above did not word themselves.
        fail(error.what());
        return tools::EXIT_FAILED;
    }
}
