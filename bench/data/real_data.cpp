#include "bench/data/real_data.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

#ifdef KT_BENCH_ZLIB
#include <zlib.h>
#endif

namespace bench_data {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Family {
    std::string name;  // plural, as the description says it
    std::vector<fs::path> files;
    bool text = false;  // a file with a NUL byte is left out
    std::size_t used = 0;
};

bool has_suffix(const std::string& name, std::string_view suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool gzipped(const fs::path& path) { return has_suffix(path.filename().string(), ".gz"); }

bool read_plain(const fs::path& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

#ifdef KT_BENCH_ZLIB
bool read_gzipped(const fs::path& path, Bytes& out) {
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    out.clear();
    std::uint8_t buffer[65536];
    int n = 0;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
    const bool ok = n == 0;
    gzclose(in);
    return ok;
}
constexpr bool CAN_GUNZIP = true;
#else
bool read_gzipped(const fs::path&, Bytes&) { return false; }
constexpr bool CAN_GUNZIP = false;
#endif

bool read_file(const fs::path& path, Bytes& out) {
    return gzipped(path) ? read_gzipped(path, out) : read_plain(path, out);
}

bool readable_kind(const fs::path& path) { return CAN_GUNZIP || !gzipped(path); }

// Names of the documentation's plain texts, compressed or not.
bool documentation_text(const fs::path& path) {
    std::string name = path.filename().string();
    if (has_suffix(name, ".gz")) name.resize(name.size() - 3);
    if (!readable_kind(path)) return false;
    return name == "copyright" || name.starts_with("README") || name.starts_with("NEWS") ||
           name.starts_with("changelog") || name.starts_with("TODO") || name.starts_with("AUTHORS") ||
           has_suffix(name, ".txt") || has_suffix(name, ".md");
}

// Game data that is not already compressed: packed archives, pictures and
// sound in compressed formats say nothing about how well data packs.
bool game_data(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const COMPRESSED[] = {".gz",  ".bz2", ".xz",  ".zst", ".lz4",  ".zip", ".pk3", ".pk4",
                                             ".7z",  ".png", ".jpg", ".jpeg", ".gif", ".webp", ".ogg", ".oga",
                                             ".mp3", ".flac", ".opus", ".mp4", ".webm", ".pdf", ".jar"};
    return std::none_of(std::begin(COMPRESSED), std::end(COMPRESSED), [&](const char* c) { return ext == c; });
}

bool font_file(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".ttf" || ext == ".otf" || ext == ".pcf" || ext == ".pfb" || ext == ".ttc";
}

bool shared_library(const fs::path& path) { return path.filename().string().find(".so") != std::string::npos; }

// The folders of the machine's own architecture's libraries, such as
// /usr/lib/x86_64-linux-gnu, in sorted order.
std::vector<fs::path> library_folders() {
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it("/usr/lib", error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && has_suffix(it->path().filename().string(), "-linux-gnu"))
            folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::vector<Family> text_families() {
    std::vector<Family> families;
    families.push_back({"licence texts", files_under("/usr/share/common-licenses", false, readable_kind), true});
    families.push_back({"documentation texts", files_under("/usr/share/doc", true, documentation_text), true});
    // The manual pages in English: the man1 to man9 folders, not those of
    // other languages.
    Family manual{"manual pages", {}, true};
    for (char section = '1'; section <= '9'; ++section) {
        const std::vector<fs::path> pages =
            files_under(std::string("/usr/share/man/man") + section, false, readable_kind);
        manual.files.insert(manual.files.end(), pages.begin(), pages.end());
    }
    families.push_back(std::move(manual));
    return families;
}

std::vector<Family> binary_families() {
    std::vector<Family> families;
    families.push_back({"game data files", files_under("/usr/share/games", true, game_data)});
    families.push_back({"fonts", files_under("/usr/share/fonts", true, font_file)});
    Family libraries{"shared libraries", {}};
    for (const fs::path& folder : library_folders()) {
        const std::vector<fs::path> found = files_under(folder, false, shared_library);
        libraries.files.insert(libraries.files.end(), found.begin(), found.end());
    }
    families.push_back(std::move(libraries));
    return families;
}

}  // namespace

// The regular files under root (symbolic links are left out, so that no
// file comes twice), in sorted order, that `wanted` takes.
std::vector<fs::path> files_under(const fs::path& root, bool recursive,
                                  const std::function<bool(const fs::path&)>& wanted) {
    std::vector<fs::path> files;
    std::error_code error;
    const auto take = [&](const fs::directory_entry& entry) {
        std::error_code ignored;
        if (entry.is_symlink(ignored) || !entry.is_regular_file(ignored)) return;
        if (wanted(entry.path())) files.push_back(entry.path());
    };
    if (recursive) {
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error))
            take(*it);
    } else {
        for (fs::directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error))
            take(*it);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string with_commas(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string repeat_to_fill(std::vector<std::uint8_t>& bytes, std::uint64_t size) {
    const std::size_t once = bytes.size();
    if (once >= size) return {};
    while (bytes.size() < size) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(once, size - bytes.size()));
        bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return "; " + with_commas(once) + " bytes in all, repeated to fill " + with_commas(size);
}

Gathered gather(RealKind kind, std::uint64_t size) {
    std::vector<Family> families = kind == RealKind::TEXT ? text_families() : binary_families();
    Gathered g;
    g.bytes.reserve(static_cast<std::size_t>(size));
    std::vector<std::size_t> next(families.size(), 0);
    Bytes file;
    for (bool more = true; more && g.bytes.size() < size;) {
        more = false;
        for (std::size_t f = 0; f < families.size() && g.bytes.size() < size; ++f) {
            Family& family = families[f];
            // The next file of this family that can be read (and is text
            // where text is wanted).
            while (next[f] < family.files.size()) {
                const fs::path& path = family.files[next[f]++];
                if (!read_file(path, file) || file.empty()) continue;
                if (family.text && std::find(file.begin(), file.end(), 0) != file.end()) continue;
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), size - g.bytes.size()));
                g.bytes.insert(g.bytes.end(), file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
                ++family.used;
                more = true;
                break;
            }
        }
    }
    const std::size_t once = g.bytes.size();
    if (once == 0) {
        g.description = "none found";
        return g;
    }
    const std::string repeated = repeat_to_fill(g.bytes, size);
    std::string taken, lacking;
    for (const Family& family : families) {
        if (family.used > 0) {
            taken += (taken.empty() ? "" : ", ") + with_commas(family.used) + " " + family.name;
        } else if (family.files.empty()) {
            lacking += (lacking.empty() ? "" : ", ") + family.name;
        }
    }
    g.description = taken + repeated;
    if (!lacking.empty()) g.description += "; none found of: " + lacking;
    if (kind == RealKind::BINARY && families[0].files.empty())
        g.description += " (a Debian game data package such as freedoom adds game data)";
    if (!CAN_GUNZIP) g.description += "; compressed files left out (built without zlib)";
    return g;
}

}  // namespace bench_data
