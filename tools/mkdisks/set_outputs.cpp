#include "tools/mkdisks/set_outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "dos/host/platform/utf8_path.h"
#include "tools/mkdisks/error.h"
#include "tools/system/system_calls.h"

namespace mkdisks {

namespace fs = std::filesystem;

namespace {

constexpr const char* DISK_FOLDERS[] = {"disk1", "disk2"};
constexpr const char* IMAGE_NAMES[] = {"disk1.img", "disk2.img"};

std::string folder_taken(const fs::path& dir) {
    return dos::host::platform::utf8_of(dir) +
           " exists and is not an empty folder; remove it or choose another output folder.";
}

std::string image_taken(const fs::path& image) {
    return dos::host::platform::utf8_of(image) + " exists; remove it or choose another output folder.";
}

[[noreturn]] void cannot(const char* what, const fs::path& path, int error) {
    throw Error(std::string("cannot ") + what + " " + dos::host::platform::utf8_of(path) + ": " +
                std::strerror(error) + ".");
}

void require_empty_or_absent(const fs::path& dir) {
    std::error_code failure;
    if (fs::exists(fs::symlink_status(dir, failure)) && (!fs::is_directory(dir, failure) || !fs::is_empty(dir, failure))) {
        throw Error(folder_taken(dir));
    }
}

// Anything of that name, a dangling link too.
void require_absent(const fs::path& file) {
    std::error_code failure;
    if (fs::symlink_status(file, failure).type() != fs::file_type::not_found) throw Error(image_taken(file));
}

// OUT as a folder that can be replaced whole.
void require_replaceable(const fs::path& out) {
    std::error_code failure;
    const fs::file_status status = fs::status(out, failure);
    if (!fs::exists(status)) return;
    if (!fs::is_directory(status))
        throw Error(dos::host::platform::utf8_of(out) +
                    " exists and is not a folder; choose another output folder.");
    const fs::path here = fs::canonical(fs::current_path(failure), failure);
    const fs::path real = fs::canonical(out, failure);
    if (failure) return;
    const auto [end, rest] = std::mismatch(real.begin(), real.end(), here.begin(), here.end());
    if (end == real.end()) {
        throw Error(dos::host::platform::utf8_of(out) +
                    " is the working folder or holds it: a set replaces its output folder as a whole; " +
                    "run mkdisks from outside it or choose another output folder.");
    }
}

void set_time(const fs::path& path, std::int64_t time) {
    if (const int error = kt_system::set_time(path, time)) cannot("write", path, error);
}

}  // namespace

SetOutputs::SetOutputs(const fs::path& out_dir, bool images, std::int64_t file_time)
    : out_dir_(out_dir), file_time_(file_time), folder_(out_dir) {
    require_replaceable(out_dir);
    for (const char* name : DISK_FOLDERS) require_empty_or_absent(out_dir / name);
    if (images) {
        for (const char* name : IMAGE_NAMES) require_absent(out_dir / name);
    }
    for (const char* name : IMAGE_NAMES) folder_.protect(name);
    std::error_code failure;
    if (out_dir.has_parent_path() && !fs::exists(out_dir.parent_path(), failure)) {
        fs::create_directories(out_dir.parent_path(), failure);
        if (failure) cannot("create", out_dir.parent_path(), failure.value());
    }
    if (const int error = folder_.create()) cannot("create", out_dir, error);
    for (const char* name : DISK_FOLDERS) {
        if (const int error = kt_system::make_folder(folder_.temporary() / name))
            cannot("create", out_dir / name, error);
    }
}

void SetOutputs::write(const fs::path& relative, std::span<const std::uint8_t> bytes) {
    // What goes wrong is said of the name the file will have.
    if (const int error = kt_output::write_new_file(folder_.temporary() / relative, bytes, file_time_))
        cannot("write", out_dir_ / relative, error);
}

void SetOutputs::write_disks(const DistributionSet& set) {
    for (const SetFile& file : set.disk1_files) write(fs::path("disk1") / file.name, file.bytes);
    for (const SetFile& file : set.disk2_files) write(fs::path("disk2") / file.name, file.bytes);
    // Last, as every file put in a folder changes the folder's own time.
    for (const char* name : DISK_FOLDERS) set_time(folder_.temporary() / name, file_time_);
}

void SetOutputs::add_image(const std::string& name, std::span<const std::uint8_t> bytes) { write(name, bytes); }

void SetOutputs::add_file(const std::string& name, std::span<const std::uint8_t> bytes) { write(name, bytes); }

void SetOutputs::commit() {
    const int error = folder_.commit();
    if (error == 0) return;
    const fs::path conflict = out_dir_ / folder_.conflict();
    if (error == ENOTEMPTY) throw Error(folder_taken(conflict));
    if (error == EEXIST && !folder_.conflict().empty()) throw Error(image_taken(conflict));
    cannot("put the set in place in", out_dir_, error);
}

}  // namespace mkdisks
