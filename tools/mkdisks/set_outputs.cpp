#include "tools/mkdisks/set_outputs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "tools/mkdisks/error.h"

namespace mkdisks {

namespace fs = std::filesystem;

namespace {

constexpr const char* IMAGE_NAMES[] = {"disk1.img", "disk2.img"};

std::string folder_taken(const fs::path& dir) {
    return dir.string() + " exists and is not an empty folder; remove it or choose another output folder.";
}

std::string image_taken(const fs::path& image) {
    return image.string() + " exists; remove it or choose another output folder.";
}

[[noreturn]] void cannot(const char* what, const fs::path& path, int error) {
    throw Error(std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(error) + ".");
}

void require_empty_or_absent(const fs::path& dir) {
    std::error_code failure;
    if (fs::exists(dir, failure) && (!fs::is_directory(dir) || !fs::is_empty(dir))) {
        throw Error(folder_taken(dir));
    }
}

// Anything of that name, a dangling link too.
void require_absent(const fs::path& file) {
    std::error_code failure;
    if (fs::symlink_status(file, failure).type() != fs::file_type::not_found) throw Error(image_taken(file));
}

// Into the folder's temporary; what goes wrong is said of the name the
// file will have.
void write_into(const kt_output::OutputFolder& folder, const std::vector<SetFile>& files, std::int64_t time) {
    for (const SetFile& file : files) {
        const fs::path shown = folder.path() / file.name;
        kt_output::OutputFile out(folder.temporary() / file.name);
        if (const int error = out.create()) cannot("create", shown, error);
        out.write(file.bytes);
        out.set_time(time);
        if (const int error = out.commit()) cannot("write", shown, error);
    }
    // Last, as every file put in it changes the folder's own time.
    const timespec times[2] = {{static_cast<time_t>(time), 0}, {static_cast<time_t>(time), 0}};
    if (::utimensat(AT_FDCWD, folder.temporary().c_str(), times, 0) != 0)
        cannot("write", folder.path(), errno);
}

}  // namespace

SetOutputs::SetOutputs(const fs::path& out_dir, bool images, std::int64_t file_time)
    : out_dir_{out_dir}, file_time_(file_time), disk1_(out_dir / "disk1"), disk2_(out_dir / "disk2") {
    require_empty_or_absent(disk1_.path());
    require_empty_or_absent(disk2_.path());
    if (images) {
        for (const char* name : IMAGE_NAMES) require_absent(out_dir / name);
    }
    std::error_code failure;
    if (!fs::exists(out_dir, failure)) {
        fs::create_directories(out_dir, failure);
        if (failure) cannot("create", out_dir, failure.value());
        out_dir_.made = true;
    }
    if (const int error = disk1_.create()) cannot("create", disk1_.path(), error);
    if (const int error = disk2_.create()) cannot("create", disk2_.path(), error);
}

SetOutputs::MadeFolder::~MadeFolder() {
    std::error_code ignored;  // a folder that holds anything stays
    if (made) fs::remove(path, ignored);
}

void SetOutputs::write_disks(const DistributionSet& set) {
    write_into(disk1_, set.disk1_files, file_time_);
    write_into(disk2_, set.disk2_files, file_time_);
}

void SetOutputs::add_image(const std::string& name, std::span<const std::uint8_t> bytes) {
    add(name, bytes, true);
}

void SetOutputs::add_file(const std::string& name, std::span<const std::uint8_t> bytes) {
    add(name, bytes, false);
}

void SetOutputs::add(const std::string& name, std::span<const std::uint8_t> bytes, bool image) {
    using Existing = kt_output::OutputFile::Existing;
    auto file = std::make_unique<kt_output::OutputFile>(out_dir_.path / name,
                                                        image ? Existing::REFUSE : Existing::REPLACE);
    if (const int error = file->create()) {
        if (error == EEXIST && image) throw Error(image_taken(file->path()));
        cannot("create", file->path(), error);
    }
    file->write(bytes);
    file->set_time(file_time_);
    // Written whole before anything is put in place.
    if (const int error = file->finish()) cannot("write", file->path(), error);
    files_.push_back({std::move(file), image});
}

void SetOutputs::commit() {
    if (const int error = disk1_.commit()) {
        if (error == ENOTEMPTY) throw Error(folder_taken(disk1_.path()));
        cannot("create", disk1_.path(), error);
    }
    if (const int error = disk2_.commit()) {
        if (error == ENOTEMPTY) throw Error(folder_taken(disk2_.path()));
        cannot("create", disk2_.path(), error);
    }
    for (Pending& pending : files_) {
        const int error = pending.file->commit();
        if (error == EEXIST && pending.image) throw Error(image_taken(pending.file->path()));
        if (error != 0) cannot("write", pending.file->path(), error);
    }
}

}  // namespace mkdisks
