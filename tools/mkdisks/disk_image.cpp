#include "tools/mkdisks/disk_image.h"

#include <cstdio>

#include "tools/mkdisks/error.h"
#include "tools/mkdisks/run_program.h"

namespace mkdisks {

namespace fs = std::filesystem;

namespace {

// mtools reads no drive configuration for -i images, and must not refuse
// an image for a geometry check meant for physical drives.
const EnvironmentChanges MTOOLS_ENVIRONMENT{{"MTOOLS_SKIP_CHECK", "1"}};

void run_mtools(const std::string& tool, const std::vector<std::string>& args) {
    const ProgramRun run = run_program(tool, args, fs::current_path(), MTOOLS_ENVIRONMENT);
    if (run.status != 0) {
        throw Error(tool + " failed (status " + std::to_string(run.status) + "); it said:\n" + run.output);
    }
}

}  // namespace

bool have_mtools() { return !find_program("mformat").empty() && !find_program("mcopy").empty(); }

void write_disk_image(const fs::path& image, const fs::path& disk_dir, const std::vector<std::string>& names,
                      const std::string& volume_label, std::uint32_t serial) {
    if (!have_mtools()) {
        throw Error("--images needs mformat and mcopy from mtools (on Debian: apt-get install mtools).");
    }
    char serial_text[9];
    std::snprintf(serial_text, sizeof serial_text, "%08X", serial);
    fs::remove(image);
    const std::string target = fs::absolute(image).string();
    // A fixed serial number keeps the image the same from one run to the next.
    run_mtools("mformat", {"-i", target, "-C", "-f", "1440", "-v", volume_label, "-N", serial_text, "::"});
    for (const std::string& name : names) {
        run_mtools("mcopy", {"-i", target, "-m", fs::absolute(disk_dir / name).string(), "::" + name});
    }
}

}  // namespace mkdisks
