#include "tools/mkdisks/verify_disk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "checktable/buffered_stream.h"
#include "checktable/byte_order.h"
#include "checktable/checksum_record.h"
#include "checktable/checksum_table.h"
#include "checktable/file_sum.h"
#include "diskcheck/console.h"
#include "diskcheck/messages.h"
#include "diskcheck/run_context.h"
#include "diskcheck/verify_table.h"
#include "dos/host/cp437.h"
#include "dos/host/host_machine.h"
#include "dos/host/image_disk.h"
#include "tools/mkdisks/checker_table_offset.h"
#include "tools/mkdisks/error.h"

namespace mkdisks {

namespace fs = std::filesystem;

namespace {

constexpr const char* CHECKER = "A:\\DISKCHEK.EXE";
constexpr std::string_view NOT_IN_TABLE = "NOT IN TABLE";

struct FileVerdict {
    std::string path;  // DOS path on A:
    std::optional<std::uint32_t> size;
    std::optional<std::uint16_t> expected;
    std::optional<std::uint16_t> actual;
    std::string_view verdict;
};

// An empty folder for the tool's own drive and a file that takes what the
// machine prints, both gone at the end.
class Scratch {
  public:
    Scratch() {
        std::string name = (fs::temp_directory_path() / "mkdisks-verify-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw Error("cannot make a scratch folder");
        folder_ = name;
        output_ = std::tmpfile();
        if (output_ == nullptr) throw Error("cannot make a scratch file");
    }
    ~Scratch() {
        std::fclose(output_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const fs::path& folder() const { return folder_; }
    int output_fd() const { return ::fileno(output_); }
    // What was printed, with the DOS runtime's line ends made the host's.
    std::string printed() const {
        std::string text;
        std::rewind(output_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, output_)) > 0;) text.append(buffer, n);
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            out += text[i];
        }
        return out;
    }

  private:
    fs::path folder_;
    std::FILE* output_;
};

std::optional<std::vector<std::uint8_t>> read_whole(dos::Machine& m, const char* path) {
    const dos::Result h = m.open(path, dos::OPEN_READ);
    if (!h.ok()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 32768> chunk{};
    for (;;) {
        const dos::Result n = m.read(h.value, chunk);
        if (!n.ok()) {
            m.close(h.value);
            return std::nullopt;
        }
        if (n.value == 0) break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n.value);
    }
    m.close(h.value);
    return bytes;
}

std::optional<std::uint32_t> size_of(dos::Machine& m, const std::string& path) {
    const dos::Result h = m.open(path.c_str(), dos::OPEN_READ);
    if (!h.ok()) return std::nullopt;
    const dos::SeekResult end = m.seek(h.value, dos::SEEK_FROM_END, 0);
    m.close(h.value);
    return end.ok() ? std::optional<std::uint32_t>(end.position) : std::nullopt;
}

// The checker's verdict on one file, by its own sum, with its wording.
FileVerdict judge(dos::Machine& m, std::span<std::uint8_t> buffer, const std::string& path,
                  std::optional<std::uint16_t> expected) {
    FileVerdict v{path, size_of(m, path), expected, std::nullopt, {}};
    diskcheck::BufferedStream file(m, buffer);
    if (!file.open(path.c_str(), dos::OPEN_READ)) {
        v.verdict = diskcheck::messages::VERIFY_CANT_OPEN;
        return v;
    }
    const diskcheck::SumResult sum = diskcheck::file_sum(file);
    const bool closed = file.close();
    if (sum.read_error || !closed) {
        v.verdict = diskcheck::messages::VERIFY_CANT_READ;
        return v;
    }
    v.actual = sum.sum;
    if (!expected) {
        v.verdict = NOT_IN_TABLE;
    } else {
        v.verdict =
            sum.sum == *expected ? diskcheck::messages::VERIFY_OK : diskcheck::messages::VERIFY_MISMATCH;
    }
    return v;
}

std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// Every file of the disk, depth first in the disk's order, as DOS paths.
void walk(dos::Machine& m, const std::string& dir, std::vector<std::string>& files, int depth) {
    constexpr std::uint8_t EVERYTHING = dos::ATTR_HIDDEN | dos::ATTR_SYSTEM | dos::ATTR_DIRECTORY;
    const std::string pattern = dir + "*.*";
    dos::FindData dta{};
    std::vector<std::string> subdirs;
    for (dos::Result r = m.find_first(pattern.c_str(), EVERYTHING, dta); r.ok(); r = m.find_next(dta)) {
        const std::string name = dta.name;
        if (name == "." || name == "..") continue;
        if ((dta.attributes & dos::ATTR_DIRECTORY) != 0) {
            subdirs.push_back(dir + name + "\\");
        } else {
            files.push_back(dir + name);
        }
    }
    if (depth >= 32) return;  // deeper than a DOS path can reach
    for (const std::string& sub : subdirs) walk(m, sub, files, depth + 1);
}

std::string hex4(std::uint16_t v) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", v);
    return text;
}

// A JSON string of DOS bytes (code page 437) or of host text (UTF-8).
std::string json_text(std::string_view bytes, bool dos_bytes = true) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            char escaped[7];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
            out += escaped;
        } else if (b < 0x80 || !dos_bytes) {
            out += c;
        } else {
            dos::host::append_cp437_utf8(b, out);  // DOS names are code page 437
        }
    }
    return out + "\"";
}

struct DiskResult {
    std::string printed;  // the checker's own output
    std::vector<FileVerdict> files;
    bool all_ok = false;
};

DiskResult check_disk(const fs::path& disk) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(disk, ec);
    if (ec) throw Error(disk.string() + " does not exist");
    if (!fs::is_directory(canonical, ec)) {
        const std::string why = dos::host::image_problem(canonical);
        if (!why.empty()) throw Error(disk.string() + " is not a folder or a FAT disk image (" + why + ")");
    }
    Scratch scratch;
    const int no_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The tool runs as a program on a drive of its own, so that no name of
    // the disk is taken for it.
    dos::HostMachine m(dos::DriveMap{{'A', canonical}, {'Z', scratch.folder()}}, scratch.folder(),
                       scratch.folder() / "MKDISKS", {}, dos::HostStreams{no_input, scratch.output_fd()});
    if (no_input >= 0) ::close(no_input);
    m.select_disk(0);

    const std::optional<std::vector<std::uint8_t>> checker = read_whole(m, CHECKER);
    if (!checker) throw Error(disk.string() + " holds no DISKCHEK.EXE");
    const std::optional<std::uint32_t> offset = checker_table_offset(*checker);
    if (!offset) throw Error("the DISKCHEK.EXE of " + disk.string() + " is neither a DOS nor a host checker");

    std::vector<std::uint8_t> table_buffer(4096), file_buffer(32768);
    DiskResult result;
    diskcheck::Console console(m);
    diskcheck::RunContext context{m, console, table_buffer, file_buffer, static_cast<std::int32_t>(*offset)};
    const bool completed = diskcheck::verify_table(context, CHECKER) == diskcheck::RunEnd::COMPLETED;
    result.printed = scratch.printed();

    // The same table once more, record by record, for the verdicts.
    std::vector<std::string> listed;
    bool table_whole = completed;
    const std::span<const std::uint8_t> all(*checker);
    if (all.size() >= *offset + diskcheck::ChecksumTable::HEAD_SIZE) {
        const auto head = diskcheck::ChecksumTable::decode(
            all.subspan(*offset).first<diskcheck::ChecksumTable::HEAD_SIZE>());
        std::size_t at = *offset + diskcheck::ChecksumTable::HEAD_SIZE;
        for (std::uint32_t i = 0; i < head.count; ++i, at += diskcheck::ChecksumRecord::SIZE) {
            if (all.size() - at < diskcheck::ChecksumRecord::SIZE) {
                table_whole = false;
                break;
            }
            const auto record =
                diskcheck::ChecksumRecord::decode(all.subspan(at).first<diskcheck::ChecksumRecord::SIZE>());
            const std::string path(record.path_text());
            listed.push_back(upper(path));
            result.files.push_back(judge(m, file_buffer, path, record.sum));
        }
        table_whole = table_whole && head.count > 0;
    } else {
        table_whole = false;
    }
    result.all_ok =
        table_whole && std::all_of(result.files.begin(), result.files.end(), [](const FileVerdict& f) {
            return f.verdict == diskcheck::messages::VERIFY_OK;
        });

    std::vector<std::string> on_disk;
    walk(m, "A:\\", on_disk, 0);
    for (const std::string& path : on_disk) {
        if (path == CHECKER || std::find(listed.begin(), listed.end(), path) != listed.end()) continue;
        result.files.push_back(judge(m, file_buffer, path, std::nullopt));
    }
    return result;
}

}  // namespace

int verify_disks(const std::vector<fs::path>& disks, bool json, std::ostream& out) {
    bool all_ok = true;
    bool first_record = true;
    if (json) out << "[";
    for (const fs::path& disk : disks) {
        const DiskResult r = check_disk(disk);
        all_ok = all_ok && r.all_ok;
        if (!json) {
            if (disks.size() > 1) out << "== " << disk.string() << "\n";
            out << r.printed;
            for (const FileVerdict& f : r.files) {
                if (f.verdict == NOT_IN_TABLE) out << "Not in the table: " << f.path << "\n";
            }
            continue;
        }
        for (const FileVerdict& f : r.files) {
            out << (first_record ? "\n" : ",\n");
            first_record = false;
            out << "  {\"disk\": " << json_text(disk.string(), false) << ", \"path\": " << json_text(f.path)
                << ", \"size\": " << (f.size ? std::to_string(*f.size) : "null")
                << ", \"expected\": " << (f.expected ? "\"" + hex4(*f.expected) + "\"" : "null")
                << ", \"actual\": " << (f.actual ? "\"" + hex4(*f.actual) + "\"" : "null")
                << ", \"verdict\": " << json_text(f.verdict) << "}";
        }
    }
    if (json) out << "\n]\n";
    return all_ok ? 0 : 1;
}

}  // namespace mkdisks
