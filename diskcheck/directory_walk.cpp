#include "diskcheck/directory_walk.h"

#include <array>
#include <cstddef>

#include "checktable/checksum_record.h"
#include "checktable/file_sum.h"
#include "diskcheck/messages.h"
#include "diskcheck/program_name.h"

namespace diskcheck {

namespace {

// Hidden, system and directory entries as well as plain files.
constexpr std::uint8_t SEARCH_ATTRIBUTES = dos::ATTR_HIDDEN | dos::ATTR_SYSTEM | dos::ATTR_DIRECTORY;
constexpr std::uint16_t MAX_RECORDS = 0xFFFF;

std::string_view entry_name(const dos::FindData& found) {
    std::size_t length = 0;
    while (length < sizeof found.name && found.name[length] != '\0') {
        ++length;
    }
    return {found.name, length};
}

}  // namespace

DirectoryWalk::DirectoryWalk(dos::Machine& machine, Console& console, checktable::BufferedStream& table,
                             checktable::BufferedStream& file, std::string_view own_name, std::string_view copy_path)
    : machine_(machine),
      console_(console),
      table_(table),
      file_(file),
      own_name_(own_name),
      copy_path_(copy_path) {}

bool DirectoryWalk::skipped(std::string_view name) const {
    return name == "." || name == ".." || name == own_name_;
}

void DirectoryWalk::walk_directory(PathBuffer& directory) {
    const std::size_t directory_length = directory.size();
    // The search state lives in this level's DTA while deeper levels run;
    // the path buffer is shared by all levels.
    dos::FindData found{};
    dos::Result result{true, dos::ERROR_PATH_NOT_FOUND};
    if (directory.append("*.*")) {
        result = machine_.find_first(directory.c_str(), SEARCH_ATTRIBUTES, found);
    }
    directory.truncate(directory_length);
    // A directory with nothing in it is listed all the same.
    const bool empty = result.value == dos::ERROR_NO_MORE_FILES || result.value == dos::ERROR_FILE_NOT_FOUND;
    if (!result.ok() && !empty) {
        console_.text(messages::PROBLEM_READING);
        console_.text(directory.view());
        console_.text(messages::LINE_END);
        return;
    }
    for (bool more = result.ok(); more && !stopped_; more = machine_.find_next(found).ok()) {
        const std::string_view name = entry_name(found);
        if (skipped(name) || (found.attributes & dos::ATTR_VOLUME_LABEL) != 0) {
            continue;
        }
        const bool is_directory = (found.attributes & dos::ATTR_DIRECTORY) != 0;
        const bool fits = directory.append(name) && (!is_directory || directory.append('\\')) &&
                          directory.size() <= MAX_PATH_CHARS;
        if (!fits) {
            // Reported whole, from its pieces, and left out.
            directory.truncate(directory_length);
            if (is_directory) {
                console_.text(messages::PROBLEM_READING);
                console_.text(directory.view());
                console_.text(name);
                console_.text("\\");
                console_.text(messages::PATH_TOO_LONG_END);
                console_.text(messages::LINE_END);
            } else {
                console_.text(messages::ADDING);
                console_.text(directory.view());
                console_.text(name);
                console_.text(messages::ADD_PATH_TOO_LONG);
            }
            continue;
        }
        if (is_directory) {
            walk_directory(directory);
        } else if (!same_path(directory.view(), copy_path_)) {
            add_file(directory);
        }
        directory.truncate(directory_length);
    }
}

void DirectoryWalk::add_file(const PathBuffer& path) {
    if (count_ == MAX_RECORDS) {
        console_.text(messages::TOO_MANY_FILES);
        stopped_ = true;
        return;
    }
    const bool opened = file_.open(path.c_str(), dos::OPEN_READ);
    console_.text(messages::ADDING);
    console_.padded(path.view(), 32);
    if (!opened) {
        console_.text(messages::ADD_CANT_OPEN);
        return;
    }
    const checktable::SumResult result = checktable::file_sum(file_);
    const bool closed = file_.close();
    if (result.read_error || !closed) {
        console_.text(messages::ADD_CANT_READ);
        return;
    }
    checktable::ChecksumRecord record;
    (void)record.set_path(path.view());  // fits: checked against MAX_PATH_CHARS
    record.sum = result.sum;
    console_.text(messages::ADD_OK);
    console_.hex4(result.sum);
    console_.text(messages::ADD_OK_END);

    std::array<std::uint8_t, checktable::ChecksumRecord::SIZE> bytes{};
    record.encode(bytes);
    table_.write(bytes);
    ++count_;
}

}  // namespace diskcheck
