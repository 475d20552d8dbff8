#include "tools/mkdisks/file_io.h"

#include <fstream>
#include <iterator>

#include "dos/host/platform/utf8_path.h"
#include "tools/mkdisks/error.h"

namespace mkdisks {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path)) throw Error("cannot read " + dos::host::platform::utf8_of(path) + ".");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Error("cannot read " + dos::host::platform::utf8_of(path) + ".");
    return bytes;
}

}  // namespace mkdisks
