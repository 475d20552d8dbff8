#include "tools/mkdisks/verify_disk.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <span>

#include "checktable/checksum_record.h"
#include "checktable/checksum_table.h"
#include "diskcheck/checker.h"
#include "dos/ascii_case.h"
#include "dos/host/drives/image_disk.h"
#include "dos/host/host_machine.h"
#include "dos/host/terminal/cp437.h"
#include "dos/little_endian.h"
#include "tools/mkdisks/error.h"
#include "tools/mkdisks/host_text.h"
#include "tools/system/system_calls.h"

namespace mkdisks {

namespace fs = std::filesystem;

namespace {

constexpr const char* CHECKER = "A:\\DISKCHEK.EXE";
constexpr const char* ROOT = "A:\\";

// An empty folder for the tool's own drive and a file beside it that takes
// what the machine prints, both gone at the end.
class Scratch {
  public:
    Scratch() : scratch_(kt_system::make_scratch_folder("mkdisks-verify")) {
        if (scratch_.empty()) throw Error("cannot make a scratch folder");
        folder_ = scratch_ / "drive";
        if (kt_system::make_folder(folder_) != 0 ||
            kt_system::create_new(scratch_ / "printed", output_) != 0) {
            remove();
            throw Error("cannot make a scratch file");
        }
    }
    ~Scratch() { remove(); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const fs::path& folder() const { return folder_; }
    kt_system::Handle output() const { return output_; }
    // What was printed, with the DOS runtime's line ends made the host's.
    std::string printed() const {
        std::string text;
        std::ifstream printed(scratch_ / "printed", std::ios::binary);
        char buffer[4096];
        while (printed.read(buffer, sizeof buffer) || printed.gcount() > 0) {
            text.append(buffer, static_cast<std::size_t>(printed.gcount()));
        }
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            out += text[i];
        }
        return out;
    }

  private:
    void remove() {
        if (output_ != kt_system::NO_HANDLE) kt_system::close(output_);
        output_ = kt_system::NO_HANDLE;
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }

    fs::path scratch_;
    fs::path folder_;  // the tool's drive
    kt_system::Handle output_ = kt_system::NO_HANDLE;
};

// A file read whole through the machine, as DOS gives it.
struct WholeFile {
    bool found = false;  // it could be opened
    bool read = false;   // and read to its end
    std::uint16_t error = 0;  // the DOS error of the read that failed
    std::uint32_t size = 0;
    FileHashes hashes;
    std::vector<std::uint8_t> bytes;  // when asked for: all, or those before a failed read
};

WholeFile read_whole(dos::Machine& m, const std::string& path, bool keep) {
    WholeFile file;
    const dos::Result h = m.open(path.c_str(), dos::OPEN_READ);
    if (!h.ok()) return file;
    file.found = true;
    HashRun hashes;
    std::array<std::uint8_t, 32768> chunk{};
    for (;;) {
        const dos::Result n = m.read(h.value, chunk);
        if (!n.ok()) {
            file.error = n.value;
            m.close(h.value);
            return file;
        }
        if (n.value == 0) break;
        const std::span<const std::uint8_t> got(chunk.data(), n.value);
        hashes.add(got);
        file.size += n.value;
        if (keep) file.bytes.insert(file.bytes.end(), got.begin(), got.end());
    }
    file.read = m.close(h.value).ok();
    file.hashes = hashes.finish();
    return file;
}

std::string upper(std::string s) {
    for (char& c : s) c = dos::ascii_upper(c);
    return s;
}

// A file of the disk as DOS lists it.
struct Listed {
    std::string path;
    std::uint8_t attributes;
};

// Every file of the disk, depth first in the disk's order, as DOS paths.
void walk(dos::Machine& m, const std::string& dir, std::vector<Listed>& files, int depth) {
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
            files.push_back({dir + name, dta.attributes});
        }
    }
    if (depth >= 32) return;  // deeper than a DOS path can reach
    for (const std::string& sub : subdirs) walk(m, sub, files, depth + 1);
}

// The image file's own size and hashes, read on the host.
void hash_image(const fs::path& image, DiskCheck& disk) {
    std::ifstream in(image, std::ios::binary);
    if (!in) return;
    HashRun hashes;
    std::uint64_t size = 0;
    std::vector<char> chunk(1 << 16);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto n = static_cast<std::size_t>(in.gcount());
        hashes.add(std::span(reinterpret_cast<const std::uint8_t*>(chunk.data()), n));
        size += n;
    }
    if (in.bad()) return;
    disk.image_size = size;
    disk.image_hashes = hashes.finish();
}

// The label and the records of the table behind the checker's load image,
// as far as they are whole; the reason the table fails, or nothing.
struct Table {
    std::vector<checktable::ChecksumRecord> records;
    std::string label;
    std::string problem;
};

Table read_table(std::span<const std::uint8_t> checker, diskcheck::TablePosition at_table) {
    Table table;
    if (!at_table.found) {
        table.problem = "its DISKCHEK.EXE is neither a DOS nor a host checker, so its table cannot be found";
        return table;
    }
    if (checker.size() < std::size_t{at_table.offset} + checktable::ChecksumTable::COUNT_SIZE) {
        table.problem = "its DISKCHEK.EXE carries no table";
        return table;
    }
    const std::span<const std::uint8_t> rest = checker.subspan(at_table.offset);
    const std::uint16_t count = dos::load_le16(rest.first<checktable::ChecksumTable::COUNT_SIZE>());
    if (count == 0) {
        table.problem = "the table of its DISKCHEK.EXE is empty: it lists no file";
        return table;
    }
    if (rest.size() < checktable::ChecksumTable::HEAD_SIZE) {
        table.problem = "the table of its DISKCHEK.EXE ends early, before its label";
        return table;
    }
    const auto head = checktable::ChecksumTable::decode(rest.first<checktable::ChecksumTable::HEAD_SIZE>());
    table.label = std::string(head.label_text());
    std::size_t at = checktable::ChecksumTable::HEAD_SIZE;
    for (std::uint32_t i = 0; i < head.count; ++i, at += checktable::ChecksumRecord::SIZE) {
        if (rest.size() - at < checktable::ChecksumRecord::SIZE) {
            table.problem = "the table of its DISKCHEK.EXE ends early: it holds " + std::to_string(i) +
                            " of its " + std::to_string(head.count) + " records";
            break;
        }
        table.records.push_back(
            checktable::ChecksumRecord::decode(rest.subspan(at).first<checktable::ChecksumRecord::SIZE>()));
    }
    return table;
}

// Names the files that fail, for the disk's reason: "2 files fail: ...".
std::string failing_files(const std::vector<FileCheck>& files) {
    std::string names;
    std::size_t count = 0;
    for (const FileCheck& f : files) {
        if (!f.failed()) continue;
        names += (count++ == 0 ? "" : ", ") + dos_name_text(f.path) + " " + std::string(f.verdict);
    }
    if (count == 0) return {};
    return std::to_string(count) + (count == 1 ? " file fails: " : " files fail: ") + names;
}

// The verdicts of the checker's own verify, one per listed file.
class Listened final : public diskcheck::VerifyListener {
  public:
    void listed(const diskcheck::ListedFile& file) override { files.push_back(file_of(file)); }

    static FileCheck file_of(const diskcheck::ListedFile& file) {
        FileCheck check{std::string(file.path), std::nullopt, file.expected, std::nullopt, std::nullopt,
                        diskcheck::verdict_text(file.verdict)};
        if (file.verdict == diskcheck::Verdict::OK || file.verdict == diskcheck::Verdict::MISMATCH)
            check.sum = file.sum;
        return check;
    }

    std::vector<FileCheck> files;
};

// The size and hashes of a file whose sum is known; one that cannot be
// read whole this time either is one the checker could not read.
void add_contents(FileCheck& check, const WholeFile& whole) {
    if (!check.sum) return;
    if (!whole.read) {
        check.sum.reset();
        check.verdict = diskcheck::verdict_text(diskcheck::Verdict::CANT_READ);
        return;
    }
    check.size = whole.size;
    check.hashes = whole.hashes;
}

void check_mounted(const fs::path& canonical, DiskCheck& result) {
    Scratch scratch;
    const kt_system::Handle no_input = kt_system::open_null_input();
    // The tool runs as a program on a drive of its own, so that no name of
    // the disk is taken for it; the disk's tab is set, as a check writes
    // nothing.
    dos::HostMachine m(dos::DriveMap{{'A', canonical, true}, {'Z', scratch.folder()}}, scratch.folder(),
                       scratch.folder() / "MKDISKS", {}, dos::HostStreams{no_input, scratch.output()});
    if (no_input != kt_system::NO_HANDLE) kt_system::close(no_input);
    m.select_disk(0);

    // Each file read once, whole, for its size and hashes; the root's
    // files kept for the installer.
    std::vector<Listed> on_disk;
    walk(m, ROOT, on_disk, 0);
    std::map<std::string, WholeFile> contents;
    for (const Listed& file : on_disk) {
        const bool in_root = file.path.find('\\', 3) == std::string::npos;
        WholeFile whole = read_whole(m, file.path, in_root);
        if (in_root && whole.found) {
            result.root.push_back({file.path.substr(3), file.attributes, std::move(whole.bytes),
                                   whole.read ? std::nullopt : std::optional<std::uint16_t>(whole.error)});
            whole.bytes = {};
        }
        contents[file.path] = std::move(whole);
    }
    auto contents_of = [&](const std::string& path) {
        const auto found = contents.find(upper(path));
        return found != contents.end() ? found->second : read_whole(m, path, false);
    };

    std::vector<std::string> listed;
    std::string problem;
    const WholeFile checker = read_whole(m, CHECKER, true);
    const bool has_checker = checker.found;
    if (has_checker && !checker.read) {
        problem = std::string(CHECKER) + " cannot be read";
    } else if (has_checker) {
        const diskcheck::TablePosition at_table = diskcheck::table_position(checker.bytes);
        const Table table = read_table(checker.bytes, at_table);
        problem = table.problem;
        result.label = table.label;
        if (at_table.found) {
            Listened verdicts;
            (void)diskcheck::verify_disk(m, CHECKER, static_cast<std::int32_t>(at_table.offset), &verdicts);
            result.printed = dos::host::utf8_text_of_cp437(scratch.printed());
            for (FileCheck& check : verdicts.files) {
                listed.push_back(upper(check.path));
                add_contents(check, contents_of(check.path));
                result.files.push_back(std::move(check));
            }
        }
    }

    for (const Listed& file : on_disk) {
        if (std::find(listed.begin(), listed.end(), file.path) != listed.end()) continue;
        const diskcheck::FileSum sum = diskcheck::sum_file(m, file.path.c_str());
        const std::string_view unlisted = file.path == CHECKER ? THE_CHECKER : has_checker ? NOT_IN_TABLE : NO_TABLE;
        FileCheck check{file.path, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        sum.verdict == diskcheck::Verdict::OK ? unlisted : diskcheck::verdict_text(sum.verdict)};
        if (sum.verdict == diskcheck::Verdict::OK) check.sum = sum.sum;
        add_contents(check, contents.at(file.path));
        result.files.push_back(std::move(check));
    }

    if (problem.empty()) {
        problem = failing_files(result.files);
    }
    if (!problem.empty()) {
        result.verdict = DISK_FAIL;
        result.reason = problem;
    } else if (!has_checker) {
        result.verdict = DISK_NO_TABLE;
        result.reason = "the disk holds no DISKCHEK.EXE, so no table covers its files";
    } else {
        result.verdict = DISK_OK;
    }
}

// Where the labels of an image disagree: the boot sector's with the root
// directory's, or the disk's with the one its table names.
void note_labels(DiskCheck& disk) {
    const VolumeFacts& v = disk.volume;
    if (!v.read) return;
    const auto host = [](const std::string& dos_text) { return dos_name_text(dos_text); };
    if (v.boot_label && v.root_label && !same_label(*v.boot_label, *v.root_label)) {
        disk.notes.push_back("its boot sector's label, " + host(*v.boot_label) + ", is not its root directory's, " +
                             host(*v.root_label));
    }
    if (disk.label.empty()) return;
    const std::optional<std::string> label = volume_label(v);
    if (!label) {
        disk.notes.push_back("its table names the disk " + host(disk.label) + ", but the disk has no volume label");
    } else if (!same_label(*label, disk.label)) {
        disk.notes.push_back("its table names the disk " + host(disk.label) + ", but its volume label is " +
                             host(*label));
    }
}

}  // namespace

const FileCheck* DiskCheck::file(std::string_view path) const {
    for (const FileCheck& f : files) {
        if (upper(f.path) == path) return &f;
    }
    return nullptr;
}

DiskCheck check_disk(const fs::path& disk) {
    DiskCheck result;
    result.disk = disk;
    std::error_code ec;
    const fs::path canonical = fs::canonical(disk, ec);
    if (ec) {
        // Only a missing name is a disk that does not exist; a folder on the
        // way that may not be searched, or a loop of links, says why.
        result.reason = ec == std::errc::no_such_file_or_directory
                            ? std::string("it does not exist")
                            : "it cannot be reached (" + ec.message() + ")";
        return result;
    }
    if (!fs::is_directory(canonical, ec)) {
        hash_image(canonical, result);
        const std::string why = dos::host::image_problem(canonical);
        if (!why.empty()) {
            result.reason = "it is not a folder or a FAT disk image (" + why + ")";
            return result;
        }
        result.volume = read_volume(canonical);
    }
    check_mounted(canonical, result);
    note_labels(result);
    return result;
}

}  // namespace mkdisks
