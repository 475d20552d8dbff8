#include "tools/mkdisks/file_io.h"

#include <fstream>
#include <iterator>

#include "tools/mkdisks/error.h"

namespace mkdisks {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path)) throw Error("cannot read " + path.string() + ".");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Error("cannot read " + path.string() + ".");
    return bytes;
}

void write_whole_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw Error("cannot write " + path.string() + ".");
}

void copy_program(const fs::path& from, const fs::path& to) {
    if (!fs::is_regular_file(from)) throw Error("cannot find the program " + from.string() + ".");
    write_whole_file(to, read_whole_file(from));
    // The owner's write bit matters too: without it the DOS layer shows the
    // file as read-only, and the installer opens its sources for writing.
    std::error_code failure;
    fs::permissions(to,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    failure);
    if (failure) throw Error("cannot make " + to.string() + " executable.");
}

}  // namespace mkdisks
