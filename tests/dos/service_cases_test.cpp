// One table of DOS-service cases, run on the simulated PC and on the host
// layer over real folders and over FAT disk images, so that they cannot
// drift apart. The rows are the measured DOS answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/host/fat/format.h"
#include "dos/host/fat/volume.h"
#include "dos/host/host_machine.h"
#include "dos/sim/sim_machine.h"
#include "tests/dos/host/host_test_support.h"
#include "tests/support/machine_files.h"

namespace dos {
namespace {

using kt_test::read_all;

// A machine with drives C: and D: (current: C:\), a write-protected disk
// in E:, and the means to set up and inspect their files behind its back.
class Rig {
  public:
    virtual ~Rig() = default;
    virtual Machine& machine() = 0;
    // Paths are DOS paths with a drive ("C:\\SUB\\X"), names as given.
    virtual void make_dir(const std::string& path) = 0;
    virtual void make_file(const std::string& path, const std::string& bytes,
                           std::uint8_t attributes = 0) = 0;
    // The bytes of the file stored under exactly this name, if any.
    virtual std::optional<std::string> file(const std::string& path) = 0;
    // Drive A: as a list of two disks that change by themselves: disk 1
    // holds DISK1.TXT ("one") and BOTH.TXT ("1"), disk 2 holds DISK2.TXT
    // ("two"), BOTH.TXT ("2") and SUB\\DEEP.TXT ("deep").
    virtual void make_disk_list() = 0;
};

struct ListedFile {
    const char* path;  // on drive A:
    const char* bytes;
};
const std::vector<std::vector<ListedFile>> DISK_LIST = {
    {{"DISK1.TXT", "one"}, {"BOTH.TXT", "1"}},
    {{"DISK2.TXT", "two"}, {"BOTH.TXT", "2"}, {"SUB\\DEEP.TXT", "deep"}},
};

class SimRig final : public Rig {
  public:
    SimRig() {
        sim_.add_drive('D');
        sim_.add_drive('E');
        sim_.set_write_protected('E');
        sim_.set_current('C', "\\");
    }
    Machine& machine() override { return sim_; }
    void make_dir(const std::string& path) override { sim_.add_dir(path); }
    void make_file(const std::string& path, const std::string& bytes, std::uint8_t attributes) override {
        sim_.add_file(path, bytes, attributes);
    }
    std::optional<std::string> file(const std::string& path) override {
        if (!sim_.exists(path) || sim_.is_dir(path)) return std::nullopt;
        return sim_.file_text(path);
    }
    void make_disk_list() override {
        sim_.add_floppy('A', DISK_LIST.size());
        for (std::size_t disk = 0; disk < DISK_LIST.size(); ++disk) {
            for (const ListedFile& f : DISK_LIST[disk]) {
                const std::string path = std::string("A:\\") + f.path;
                if (path.find('\\', 3) != std::string::npos)
                    sim_.add_dir(path.substr(0, path.rfind('\\')), disk);
                sim_.add_file(path, f.bytes, 0, disk);
            }
        }
        sim_.change_disks_by_itself('A');
    }

  private:
    SimMachine sim_;
};

class HostRig final : public Rig {
  public:
    HostRig() {
        std::filesystem::create_directories(temp_ / "c");
        std::filesystem::create_directories(temp_ / "d");
        std::filesystem::create_directories(temp_ / "e");
    }
    Machine& machine() override {
        if (!host_) {
            DriveMap map{{'C', temp_ / "c"}, {'D', temp_ / "d"}, {'E', temp_ / "e", true}};
            if (list_) map.push_back({'A', temp_ / "a1", false, {temp_ / "a1", temp_ / "a2"}});
            host_ = std::make_unique<HostMachine>(std::move(map), temp_ / "c", temp_ / "prog");
        }
        return *host_;
    }
    void make_disk_list() override {
        list_ = true;
        for (std::size_t disk = 0; disk < DISK_LIST.size(); ++disk) {
            for (const ListedFile& f : DISK_LIST[disk]) {
                std::string rest = f.path;
                std::replace(rest.begin(), rest.end(), '\\', '/');
                testing::write_file(temp_ / ("a" + std::to_string(disk + 1)) / rest, f.bytes);
            }
        }
    }
    void make_dir(const std::string& path) override { std::filesystem::create_directories(host_of(path)); }
    void make_file(const std::string& path, const std::string& bytes, std::uint8_t attributes) override {
        std::filesystem::path p = host_of(path);
        // The host keeps hidden as a leading dot and read-only as a missing
        // owner write bit; it has no system attribute.
        if ((attributes & ATTR_HIDDEN) != 0) p = p.parent_path() / ("." + p.filename().string());
        testing::write_file(p, bytes);
        if ((attributes & ATTR_READ_ONLY) != 0) ::chmod(p.c_str(), 0444);
    }
    std::optional<std::string> file(const std::string& path) override {
        const std::filesystem::path p = host_of(path);
        // Exactly this name: the host's own lookup would ignore case.
        bool listed = false;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(p.parent_path(), ec)) {
            listed = listed || (e.path().filename() == p.filename() && e.is_regular_file());
        }
        if (!listed) return std::nullopt;
        return testing::read_file(p);
    }

  private:
    std::filesystem::path host_of(const std::string& path) const {
        std::filesystem::path p = temp_ / std::string(1, static_cast<char>(path[0] - 'A' + 'a'));
        std::string rest = path.substr(3);
        for (std::size_t start = 0; start < rest.size();) {
            std::size_t end = rest.find('\\', start);
            if (end == std::string::npos) end = rest.size();
            p /= rest.substr(start, end - start);
            start = end + 1;
        }
        return p;
    }

    testing::ScratchFolder temp_;
    bool list_ = false;
    std::unique_ptr<HostMachine> host_;
};

// C:, D: and E: (write-protected) are 1.44 MB images. What a case sets up is written onto them
// before the machine mounts them, parents before children; what it looks
// at afterwards is read from a fresh mount of the image file.
class ImageRig final : public Rig {
  public:
    Machine& machine() override {
        if (!host_) {
            for (const char drive : {'C', 'D', 'E'}) {
                auto device =
                    std::make_unique<fat::MemoryDevice>(fat::format_floppy(fat::FORMAT_1440K, "", 1));
                const fat::MemoryDevice& bytes = *device;
                auto volume = fat::Volume::mount(std::move(device)).volume;
                for (const auto& [path, made] : made_) {
                    if (path[0] == drive) apply(*volume, path, made);
                }
                testing::write_file(image(drive),
                                         std::string(bytes.bytes().begin(), bytes.bytes().end()));
            }
            DriveMap map{{'C', image('C')}, {'D', image('D')}, {'E', image('E'), true}};
            if (list_) {
                // Disk 1 an image, disk 2 a folder: a list may mix them.
                auto device =
                    std::make_unique<fat::MemoryDevice>(fat::format_floppy(fat::FORMAT_720K, "", 2));
                const fat::MemoryDevice& bytes = *device;
                auto volume = fat::Volume::mount(std::move(device)).volume;
                for (const ListedFile& f : DISK_LIST[0])
                    apply(*volume, std::string("A:\\") + f.path, Made{false, f.bytes, 0});
                testing::write_file(image('A'), std::string(bytes.bytes().begin(), bytes.bytes().end()));
                for (const ListedFile& f : DISK_LIST[1]) {
                    std::string rest = f.path;
                    std::replace(rest.begin(), rest.end(), '\\', '/');
                    testing::write_file(temp_ / "a2" / rest, f.bytes);
                }
                map.push_back({'A', image('A'), false, {image('A'), temp_ / "a2"}});
            }
            host_ = std::make_unique<HostMachine>(std::move(map), temp_.path(), temp_ / "prog");
        }
        return *host_;
    }
    void make_dir(const std::string& path) override {
        for (std::size_t sep = path.find('\\', 3); sep != std::string::npos; sep = path.find('\\', sep + 1)) {
            made_.emplace(upper(path.substr(0, sep)), Made{true, {}, 0});
        }
        made_[upper(path)] = Made{true, {}, 0};
    }
    void make_file(const std::string& path, const std::string& bytes, std::uint8_t attributes) override {
        make_dir(path.substr(0, path.rfind('\\')));
        made_[upper(path)] = Made{false, bytes, attributes};
    }
    void make_disk_list() override { list_ = true; }
    std::optional<std::string> file(const std::string& path) override {
        std::string error;
        auto volume = fat::Volume::mount(fat::FileDevice::open(image(path[0]), error)).volume;
        std::vector<std::string> names = split(path);
        const std::string name = names.back();
        names.pop_back();
        const auto dir = volume->directory(names);
        if (!dir.ok()) return std::nullopt;
        const auto found = volume->find(dir.value, name);
        // Exactly this name: the lookup would ignore case.
        if (!found.value || found.value->entry.name() != name ||
            (found.value->entry.attributes & ATTR_DIRECTORY) != 0) {
            return std::nullopt;
        }
        const auto f = volume->open(*found.value);
        std::string bytes(f->size, '\0');
        volume->read(*f, 0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
        return bytes;
    }

  private:
    struct Made {
        bool dir = false;
        std::string bytes;
        std::uint8_t attributes = 0;
    };

    static std::string upper(std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    static std::vector<std::string> split(const std::string& path) {
        std::vector<std::string> names;
        for (std::size_t start = 3; start < path.size();) {
            std::size_t end = path.find('\\', start);
            if (end == std::string::npos) end = path.size();
            names.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        return names;
    }
    static void apply(fat::Volume& v, const std::string& path, const Made& made) {
        std::vector<std::string> names = split(path);
        if (names.empty()) return;
        const std::string name = names.back();
        names.pop_back();
        const fat::Dir dir = v.directory(names).value;
        if (made.dir) {
            v.make_dir(dir, name);
            return;
        }
        const auto e = v.create(dir, name, made.attributes);
        const auto f = v.open(e.value);
        v.write(*f, 0,
                std::span(reinterpret_cast<const std::uint8_t*>(made.bytes.data()), made.bytes.size()));
    }
    std::filesystem::path image(char drive) const { return temp_ / (std::string(1, drive) + ".img"); }

    testing::ScratchFolder temp_;
    std::map<std::string, Made> made_;  // sorted: a folder before what it holds
    bool list_ = false;
    std::unique_ptr<HostMachine> host_;
};

enum class Kind { Sim, Host, Image };

std::unique_ptr<Rig> make_rig(Kind kind) {
    if (kind == Kind::Sim) return std::make_unique<SimRig>();
    if (kind == Kind::Image) return std::make_unique<ImageRig>();
    return std::make_unique<HostRig>();
}

const char* kind_name(Kind kind) { return kind == Kind::Sim ? "Sim" : kind == Kind::Host ? "Host" : "Image"; }

// --- outcomes as text, so that a difference reads plainly ----------------------

// The parts in order, joined by blanks. A braced list is evaluated from
// left to right, unlike the operands of +.
std::string words(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

std::string outcome(Result r) { return r.ok() ? "ok" : "error " + std::to_string(r.value); }

// With the count a service gives back.
std::string counted(Result r) { return r.ok() ? "ok " + std::to_string(r.value) : outcome(r); }

std::string opened(Machine& m, const char* path, std::uint8_t mode) {
    const Result r = m.open(path, mode);
    if (r.ok()) m.close(r.value);
    return outcome(r);
}

std::string created(Machine& m, const char* path, std::uint8_t attributes = 0) {
    const Result r = m.create(path, attributes);
    if (r.ok()) m.close(r.value);
    return outcome(r);
}

std::string current(Machine& m) {
    std::array<char, 64> dir{};
    const Result r = m.current_dir(0, dir);
    return r.ok() ? std::string("\\") + dir.data() : outcome(r);
}

std::string attributes_text(std::uint8_t a) {
    std::string out;
    if (a & ATTR_DIRECTORY) out += 'D';
    if (a & ATTR_READ_ONLY) out += 'R';
    if (a & ATTR_HIDDEN) out += 'H';
    return out.empty() ? "-" : out;
}

// "." and ".." in their place, then the other entries sorted (the order
// of the rest is the disk's own), each with its attributes; then how the
// search ended.
std::string listing(Machine& m, const char* pattern, std::uint8_t mask) {
    std::vector<std::string> entries;
    FindData dta{};
    Result r = m.find_first(pattern, mask, dta);
    for (; r.ok(); r = m.find_next(dta))
        entries.push_back(std::string(dta.name) + "/" + attributes_text(dta.attributes));
    auto rest =
        std::find_if(entries.begin(), entries.end(), [](const std::string& e) { return e[0] != '.'; });
    std::sort(rest, entries.end());
    std::string out;
    for (const std::string& e : entries) out += e + " ";
    return out + outcome(r);
}


// Length and bytes of a file after a write of 0 bytes at position.
std::string zero_write(Machine& m, std::int32_t position) {
    const Result h = m.open("C:\\DATA.BIN", OPEN_READ_WRITE);
    if (!h.ok()) return outcome(h);
    m.seek(h.value, SEEK_FROM_START, position);
    const Result w = m.write(h.value, {});
    const SeekResult end = m.seek(h.value, SEEK_FROM_END, 0);
    m.seek(h.value, SEEK_FROM_START, 0);
    std::array<std::uint8_t, 32> bytes{};
    const Result n = m.read(h.value, bytes);
    m.close(h.value);
    std::string shown;
    for (std::uint16_t i = 0; i < n.value; ++i) shown += bytes[i] == 0 ? '0' : static_cast<char>(bytes[i]);
    return words({outcome(w), std::to_string(end.position), shown});
}

// --- the table ----------------------------------------------------------------------

struct ServiceCase {
    const char* name;
    std::function<void(Rig&)> setup;
    std::function<std::string(Machine&, Rig&)> run;
    std::string expected;
};

void nothing(Rig&) {}

void korval_files(Rig& rig) {
    rig.make_file("C:\\KORVAL.0", "k0");
    rig.make_file("C:\\SRC\\KORVAL.0", "s0");
}

void tree(Rig& rig) {
    rig.make_dir("C:\\SUB\\INNER");
    rig.make_file("C:\\SUB\\PLAIN.TXT", "p");
    rig.make_file("C:\\SUB\\HID.DEN", "h", ATTR_HIDDEN);
    rig.make_file("C:\\SUB\\RO.TXT", "r", ATTR_READ_ONLY);
    rig.make_file("C:\\SUB\\lower.txt", "l");
    rig.make_file("C:\\TOP.TXT", "t");
}

void protected_disk(Rig& rig) {
    rig.make_file("E:\\DATA.TXT", "data");
    rig.make_file("E:\\RO.TXT", "r", ATTR_READ_ONLY);
    rig.make_dir("E:\\SUB");
}

const ServiceCase CASES[] = {
    // 3Dh open: trailing blanks, blanks before the dot, case
    {"OpenTrailingBlanksRead", korval_files,
     [](Machine& m, Rig&) { return opened(m, "KORVAL.0  ", OPEN_READ); }, "ok"},
    {"OpenTrailingBlanksReadWrite", korval_files,
     [](Machine& m, Rig&) { return opened(m, "KORVAL.0  ", OPEN_READ_WRITE); }, "ok"},
    {"OpenTrailingBlanksFullPath", korval_files,
     [](Machine& m, Rig&) { return opened(m, "C:\\SRC\\KORVAL.0  ", OPEN_READ_WRITE); }, "ok"},
    {"OpenBlanksBeforeTheDot", korval_files,
     [](Machine& m, Rig&) { return opened(m, "KORVAL  .0", OPEN_READ); }, "ok"},
    {"OpenBlankInsideTheExtension", korval_files,
     [](Machine& m, Rig&) { return opened(m, "KORVAL.0 X", OPEN_READ); }, "error 2"},
    {"CreateLongNameIsCutTo83", nothing,
     [](Machine& m, Rig& rig) {
         return words({created(m, "LONGFILENAME.TEXT"), rig.file("C:\\LONGFILE.TEX").value_or("missing")});
     },
     "ok "},
    {"OpenLowerCase", korval_files, [](Machine& m, Rig&) { return opened(m, "korval.0", OPEN_READ); }, "ok"},
    {"OpenMissing", korval_files, [](Machine& m, Rig&) { return opened(m, "C:\\NONE.TXT", OPEN_READ); },
     "error 2"},
    {"OpenInMissingDirectory", korval_files,
     [](Machine& m, Rig&) { return opened(m, "C:\\NOPE\\KORVAL.0", OPEN_READ); }, "error 3"},
    {"FirstHandleIsFive", korval_files,
     [](Machine& m, Rig&) {
         const Result r = m.open("KORVAL.0", OPEN_READ);
         return words({outcome(r), std::to_string(r.value)});
     },
     "ok 5"},

    // 3Ch create: names stored upper case, existing files cut
    {"CreateTrailingBlanks", nothing,
     [](Machine& m, Rig& rig) {
         return words({created(m, "NEWA.0  "), rig.file("C:\\NEWA.0").value_or("missing")});
     },
     "ok "},
    {"CreateLowerCaseStoresUpperCase", nothing,
     [](Machine& m, Rig& rig) {
         return words({created(m, "newd.txt"), rig.file("C:\\NEWD.TXT") ? "NEWD.TXT" : "missing",
                       listing(m, "C:\\*.*", 0x16)});
     },
     "ok NEWD.TXT NEWD.TXT/- error 18"},
    {"CreateTruncates", korval_files,
     [](Machine& m, Rig& rig) {
         return words({created(m, "C:\\KORVAL.0"), "[" + rig.file("C:\\KORVAL.0").value_or("?") + "]"});
     },
     "ok []"},

    {"CreateOverAnOpenFile", korval_files,
     [](Machine& m, Rig& rig) {
         const Result reader = m.open("C:\\KORVAL.0", OPEN_READ);
         const std::string refused = created(m, "C:\\korval.0");
         m.close(reader.value);
         return words({refused, rig.file("C:\\KORVAL.0").value_or("?"), created(m, "C:\\KORVAL.0")});
     },
     "error 5 k0 ok"},

    // read-only files
    {"OpenReadOnlyForReading", tree, [](Machine& m, Rig&) { return opened(m, "C:\\SUB\\RO.TXT", OPEN_READ); },
     "ok"},
    {"OpenReadOnlyForWriting", tree,
     [](Machine& m, Rig&) { return opened(m, "C:\\SUB\\RO.TXT", OPEN_WRITE); }, "error 5"},
    {"OpenReadOnlyForReadWrite", tree,
     [](Machine& m, Rig&) { return opened(m, "C:\\SUB\\RO.TXT", OPEN_READ_WRITE); }, "error 5"},
    {"CreateOverReadOnly", tree,
     [](Machine& m, Rig& rig) {
         return words({created(m, "C:\\SUB\\RO.TXT"), rig.file("C:\\SUB\\RO.TXT").value_or("?")});
     },
     "error 5 r"},

    // 36h free space
    {"FreeSpaceUnknownDrive", nothing,
     [](Machine& m, Rig&) { return std::to_string(m.free_space(17).sectors_per_cluster); }, "65535"},
    {"FreeSpaceKnownDrive", nothing,
     [](Machine& m, Rig&) {
         const FreeSpace s = m.free_space(3);
         return std::string(s.sectors_per_cluster != INVALID_DRIVE_MARK && s.bytes_per_sector == 512 ? "ok"
                                                                                                     : "bad");
     },
     "ok"},

    // 3Bh chdir
    {"ChdirEmptyText", tree,
     [](Machine& m, Rig&) {
         m.change_dir("\\SUB");
         return words({outcome(m.change_dir("")), current(m)});
     },
     "error 2 \\SUB"},
    {"ChdirRoot", tree,
     [](Machine& m, Rig&) {
         m.change_dir("\\SUB");
         return words({outcome(m.change_dir("\\")), current(m)});
     },
     "ok \\"},
    {"ChdirBareDrive", tree,
     [](Machine& m, Rig&) {
         m.change_dir("\\SUB");
         return words({outcome(m.change_dir("C:")), current(m)});
     },
     "ok \\SUB"},
    {"ChdirDriveRoot", tree,
     [](Machine& m, Rig&) {
         m.change_dir("\\SUB");
         return words({outcome(m.change_dir("C:\\")), current(m)});
     },
     "ok \\"},
    {"ChdirTrailingBackslash", tree,
     [](Machine& m, Rig&) {
         return words({outcome(m.change_dir("\\SUB\\")), current(m)});
     },
     "ok \\SUB"},
    {"ChdirTrailingBlanks", tree,
     [](Machine& m, Rig&) {
         return words({outcome(m.change_dir("\\SUB  ")), current(m)});
     },
     "ok \\SUB"},
    {"ChdirRelativeAndUp", tree,
     [](Machine& m, Rig&) {
         const std::string down = outcome(m.change_dir("sub\\inner"));
         return words({down, current(m), outcome(m.change_dir("..")), current(m)});
     },
     "ok \\SUB\\INNER ok \\SUB"},
    {"ChdirMissing", tree,
     [](Machine& m, Rig&) {
         return words({outcome(m.change_dir("\\NOPE")), current(m)});
     },
     "error 3 \\"},
    {"ChdirToAFile", tree, [](Machine& m, Rig&) { return outcome(m.change_dir("\\TOP.TXT")); }, "error 3"},
    {"ChdirUnknownDrive", tree, [](Machine& m, Rig&) { return outcome(m.change_dir("Q:\\")); }, "error 3"},

    // 39h mkdir
    {"MkdirBareDrive", nothing, [](Machine& m, Rig&) { return outcome(m.make_dir("C:")); }, "error 5"},
    {"MkdirDriveRoot", nothing, [](Machine& m, Rig&) { return outcome(m.make_dir("C:\\")); }, "error 3"},
    {"MkdirEmptyText", nothing, [](Machine& m, Rig&) { return outcome(m.make_dir("")); }, "error 3"},
    {"MkdirRoot", nothing, [](Machine& m, Rig&) { return outcome(m.make_dir("\\")); }, "error 3"},
    {"MkdirExisting", tree, [](Machine& m, Rig&) { return outcome(m.make_dir("C:\\SUB")); }, "error 5"},
    {"MkdirNameOfAFile", tree, [](Machine& m, Rig&) { return outcome(m.make_dir("C:\\TOP.TXT")); },
     "error 5"},
    {"MkdirMissingParent", nothing, [](Machine& m, Rig&) { return outcome(m.make_dir("C:\\NOPE\\DEEP")); },
     "error 3"},
    {"MkdirTrailingBackslash", nothing, [](Machine& m, Rig&) { return outcome(m.make_dir("C:\\NEWDIR\\")); },
     "error 3"},
    {"MkdirWildcard", nothing,
     [](Machine& m, Rig&) { return std::string(m.make_dir("C:\\BAD*NAME").ok() ? "made" : "refused"); },
     "refused"},
    // Names typed into the installer's directory line that DOS refuses (DOSBox's
    // own DOS reads them otherwise: it drops the blank, makes the wildcard
    // name and stops ".." at the root, on folder and image drives alike)
    {"MkdirBlankInsideTheName", nothing,
     [](Machine& m, Rig&) {
         return words({outcome(m.make_dir("C:\\MY GAME")), outcome(m.change_dir("C:\\MY GAME")),
                       outcome(m.change_dir("C:\\MYGAME")), listing(m, "C:\\*.*", 0x16)});
     },
     "error 3 error 3 error 3 error 18"},
    {"MkdirWildcardsInTheName", nothing,
     [](Machine& m, Rig&) {
         return words({outcome(m.make_dir("C:\\A*B?")), outcome(m.change_dir("C:\\A*B?")),
                       outcome(m.make_dir("C:\\AB.?")), listing(m, "C:\\*.*", 0x16)});
     },
     "error 3 error 3 error 3 error 18"},
    {"MkdirAboveTheRoot", tree,
     [](Machine& m, Rig&) {
         return words({outcome(m.make_dir("C:\\..\\..\\X")), outcome(m.change_dir("C:\\..\\..\\X")),
                       outcome(m.make_dir("C:\\SUB\\..\\..\\X")), outcome(m.make_dir("C:\\SUB\\..\\X")),
                       listing(m, "C:\\*.*", 0x16)});
     },
     "error 3 error 3 error 3 ok SUB/D TOP.TXT/- X/D error 18"},
    {"MkdirStoresUpperCase", nothing,
     [](Machine& m, Rig&) {
         return words({outcome(m.make_dir("C:\\newdir")), listing(m, "C:\\*.*", 0x16)});
     },
     "ok NEWDIR/D error 18"},

    // 40h write of 0 bytes sets the length to the position
    {"ZeroWriteInside", [](Rig& r) { r.make_file("C:\\DATA.BIN", "abcdef"); },
     [](Machine& m, Rig&) { return zero_write(m, 2); }, "ok 2 ab"},
    {"ZeroWritePastTheEnd", [](Rig& r) { r.make_file("C:\\DATA.BIN", "abcd"); },
     [](Machine& m, Rig&) { return zero_write(m, 7); }, "ok 7 abcd000"},
    {"ZeroWriteAtTheEnd", [](Rig& r) { r.make_file("C:\\DATA.BIN", "abcd"); },
     [](Machine& m, Rig&) { return zero_write(m, 4); }, "ok 4 abcd"},

    // 4Eh/4Fh with mask 16h
    {"ListSubdirectory", tree, [](Machine& m, Rig&) { return listing(m, "C:\\SUB\\*.*", 0x16); },
     "./D ../D HID.DEN/H INNER/D LOWER.TXT/- PLAIN.TXT/- RO.TXT/R error 18"},
    {"ListRootHasNoDots", tree, [](Machine& m, Rig&) { return listing(m, "C:\\*.*", 0x16); },
     "SUB/D TOP.TXT/- error 18"},
    {"ListWithoutMaskBits", tree, [](Machine& m, Rig&) { return listing(m, "C:\\SUB\\*.*", 0); },
     "LOWER.TXT/- PLAIN.TXT/- RO.TXT/R error 18"},
    {"ListRelativeToCurrentDirectory", tree,
     [](Machine& m, Rig&) {
         m.change_dir("\\SUB\\INNER");
         return listing(m, "*.*", 0x16);
     },
     "./D ../D error 18"},
    {"ListMissingDirectory", tree, [](Machine& m, Rig&) { return listing(m, "C:\\NOPE\\*.*", 0x16); },
     "error 3"},

    // 41h delete, 56h rename
    {"DeleteFile", tree,
     [](Machine& m, Rig& rig) {
         return words({outcome(m.delete_file("C:\\TOP.TXT")), rig.file("C:\\TOP.TXT").value_or("gone")});
     },
     "ok gone"},
    {"DeleteMissing", tree, [](Machine& m, Rig&) { return outcome(m.delete_file("C:\\NONE.TXT")); },
     "error 2"},
    {"DeleteReadOnly", tree, [](Machine& m, Rig&) { return outcome(m.delete_file("C:\\SUB\\RO.TXT")); },
     "error 5"},
    {"RenameFile", tree,
     [](Machine& m, Rig& rig) {
         return words({outcome(m.rename("C:\\TOP.TXT", "C:\\SUB\\moved.txt")),
                       rig.file("C:\\SUB\\MOVED.TXT").value_or("?"),
                       rig.file("C:\\TOP.TXT").value_or("gone")});
     },
     "ok t gone"},
    // DOS refuses a rename onto a file; both machines replace it in one step.
    {"RenameOntoExisting", tree,
     [](Machine& m, Rig& rig) {
         return words({outcome(m.rename("C:\\TOP.TXT", "C:\\SUB\\PLAIN.TXT")),
                       rig.file("C:\\SUB\\PLAIN.TXT").value_or("?"),
                       rig.file("C:\\TOP.TXT").value_or("gone")});
     },
     "ok t gone"},
    {"RenameKeepsTheReplacedFilesAttributes", tree,
     [](Machine& m, Rig&) {
         const std::string renamed = outcome(m.rename("C:\\TOP.TXT", "C:\\SUB\\HID.DEN"));
         return words({renamed, listing(m, "C:\\SUB\\HID.DEN", 0x16)});
     },
     "ok HID.DEN/H error 18"},
    {"RenameOntoReadOnlyOrDirectory", tree,
     [](Machine& m, Rig& rig) {
         return words({outcome(m.rename("C:\\TOP.TXT", "C:\\SUB\\RO.TXT")),
                       outcome(m.rename("C:\\TOP.TXT", "C:\\SUB")),
                       outcome(m.rename("C:\\SUB\\INNER", "C:\\SUB\\PLAIN.TXT")),
                       rig.file("C:\\SUB\\RO.TXT").value_or("?"), rig.file("C:\\TOP.TXT").value_or("?")});
     },
     "error 5 error 5 error 5 r t"},
    {"RenameMissing", tree, [](Machine& m, Rig&) { return outcome(m.rename("C:\\NONE.TXT", "C:\\NEW.TXT")); },
     "error 2"},
    {"RenameAcrossDrives", tree,
     [](Machine& m, Rig&) { return outcome(m.rename("C:\\TOP.TXT", "D:\\TOP.TXT")); }, "error 17"},

    // 5Ah create unique: a fresh name each time, never a file that is there
    {"CreateUniqueTwice", tree,
     [](Machine& m, Rig& rig) {
         std::array<char, 32> a{"C:\\SUB\\"};
         std::array<char, 32> b{"C:\\SUB\\"};
         const Result ha = m.create_unique(a, 0);
         const Result hb = m.create_unique(b, 0);
         const std::uint8_t byte = 'u';
         m.write(ha.value, std::span(&byte, 1));
         m.close(ha.value);
         m.close(hb.value);
         const std::string na(a.data()), nb(b.data());
         return words({outcome(ha), outcome(hb), na == nb ? "same" : "differ", std::to_string(na.size()),
                       rig.file(na).value_or("?"), rig.file(nb).value_or("?").empty() ? "empty" : "?",
                       rig.file("C:\\SUB\\PLAIN.TXT").value_or("?")});
     },
     "ok ok differ 15 u empty p"},
    {"CreateUniqueNeedsRoom", tree,
     [](Machine& m, Rig&) {
         std::array<char, 12> a{"C:\\"};
         return outcome(m.create_unique(a, 0));
     },
     "error 3"},
    {"CreateUniqueMissingDirectory", tree,
     [](Machine& m, Rig&) {
         std::array<char, 32> a{"C:\\NOPE\\"};
         return outcome(m.create_unique(a, 0));
     },
     "error 3"},

    // names that hold no file
    {"OpenTrailingBackslash", tree, [](Machine& m, Rig&) { return opened(m, "C:\\SUB\\", OPEN_READ); },
     "error 3"},
    {"OpenDirectory", tree, [](Machine& m, Rig&) { return opened(m, "C:\\SUB", OPEN_READ); }, "error 5"},
    {"OpenWildcard", tree, [](Machine& m, Rig&) { return opened(m, "C:\\*.TXT", OPEN_READ); }, "error 2"},
    {"OpenBadAccessMode", tree, [](Machine& m, Rig&) { return opened(m, "C:\\TOP.TXT", 3); }, "error 12"},
    {"CreateOverDirectory", tree, [](Machine& m, Rig&) { return created(m, "C:\\SUB"); }, "error 5"},
    {"CreateWildcard", tree, [](Machine& m, Rig&) { return created(m, "C:\\BAD*.TXT"); }, "error 3"},
    {"DeleteDirectory", tree, [](Machine& m, Rig&) { return outcome(m.delete_file("C:\\SUB")); }, "error 5"},
    {"RenameToWildcard", tree,
     [](Machine& m, Rig&) { return outcome(m.rename("C:\\TOP.TXT", "C:\\B*.TXT")); }, "error 3"},
    {"ListNoMatch", tree, [](Machine& m, Rig&) { return listing(m, "C:\\NONE.*", 0x16); }, "error 18"},
    {"ChdirAboveTheRoot", tree, [](Machine& m, Rig&) { return outcome(m.change_dir("\\SUB\\..\\..")); },
     "error 3"},
    {"UnknownDriveInAPath", tree, [](Machine& m, Rig&) { return opened(m, "Q:\\TOP.TXT", OPEN_READ); },
     "error 3"},

    // a write-protected disk: opens in every mode and reads go on; every
    // change fails as after "Fail" at the critical-error prompt
    {"WriteProtectedDiskOpensAndReads", protected_disk,
     [](Machine& m, Rig&) {
         const Result h = m.open("E:\\DATA.TXT", OPEN_READ_WRITE);
         std::array<std::uint8_t, 8> buffer{};
         const std::uint8_t byte = 'x';
         return words({outcome(h), counted(m.read(h.value, buffer)), outcome(m.write(h.value, std::span(&byte, 1))),
                       outcome(m.write(h.value, {})), outcome(m.close(h.value)), opened(m, "E:\\DATA.TXT", OPEN_WRITE),
                       opened(m, "E:\\DATA.TXT", OPEN_READ)});
     },
     "ok ok 4 error 83 error 83 ok ok ok"},
    {"WriteProtectedDiskRefusesChanges", protected_disk,
     [](Machine& m, Rig& rig) {
         std::array<char, 32> unique{"E:\\"};
         return words({created(m, "E:\\NEW.TXT"), created(m, "E:\\DATA.TXT"), outcome(m.delete_file("E:\\DATA.TXT")),
                       outcome(m.rename("E:\\DATA.TXT", "E:\\MOVED.TXT")), outcome(m.make_dir("E:\\NEWDIR")),
                       outcome(m.create_unique(unique, 0)), rig.file("E:\\DATA.TXT").value_or("?"),
                       listing(m, "E:\\*.*", 0x16)});
     },
     "error 83 error 83 error 83 error 83 error 83 error 83 data DATA.TXT/- RO.TXT/R SUB/D error 18"},
    {"WriteProtectedDiskAnswersLookupsFirst", protected_disk,
     [](Machine& m, Rig&) {
         return words({opened(m, "E:\\RO.TXT", OPEN_WRITE), created(m, "E:\\RO.TXT"), created(m, "E:\\NOPE\\X"),
                       outcome(m.delete_file("E:\\NONE.TXT")), outcome(m.make_dir("E:\\SUB")), created(m, "E:\\NUL")});
     },
     "error 5 error 5 error 3 error 2 error 5 ok"},

    // device names, in any directory, with or without an extension
    {"DeviceNamesReachTheDeviceNotAFile", tree,
     [](Machine& m, Rig&) {
         const Result nul = m.open("C:\\SUB\\nul.txt", OPEN_READ_WRITE);
         const std::uint8_t byte = 'x';
         std::array<std::uint8_t, 4> buffer{};
         const std::string used = words({outcome(nul), counted(m.write(nul.value, std::span(&byte, 1))),
                                         counted(m.read(nul.value, buffer)), counted(m.close(nul.value))});
         return words({used, created(m, "PRN"), created(m, "C:\\SUB\\LPT1.DOC"), created(m, "COM4  .X"),
                       created(m, "CLOCK$"), opened(m, "AUX", OPEN_WRITE), opened(m, "CON", OPEN_READ),
                       listing(m, "C:\\*.*", 0x16), listing(m, "C:\\SUB\\NUL.*", 0x16)});
     },
     "ok ok 1 ok 0 ok 0 ok ok ok ok ok ok SUB/D TOP.TXT/- error 18 error 18"},
    {"DeviceNamesAreNoDirectoriesNorFilesToRemove", tree,
     [](Machine& m, Rig& rig) {
         return words({outcome(m.make_dir("C:\\CON")), outcome(m.make_dir("C:\\SUB\\AUX.EXT")),
                       outcome(m.change_dir("\\NUL")), outcome(m.delete_file("C:\\SUB\\PRN")),
                       outcome(m.rename("C:\\TOP.TXT", "C:\\LPT2")), outcome(m.rename("COM1", "C:\\X.TXT")),
                       rig.file("C:\\TOP.TXT").value_or("?"), listing(m, "C:\\*.*", 0x16)});
     },
     "error 5 error 5 error 3 error 5 error 5 error 5 t SUB/D TOP.TXT/- error 18"},
    {"DeviceNameInAMissingDirectory", tree,
     [](Machine& m, Rig&) {
         return words({opened(m, "C:\\NOPE\\NUL", OPEN_READ), created(m, "C:\\NOPE\\CON")});
     },
     "error 3 error 3"},
    {"NamesNearDeviceNamesAreFiles", nothing,
     [](Machine& m, Rig&) {
         return words({created(m, "COM5"), created(m, "LPT4.TXT"), created(m, "CONSOLE"), created(m, "NULL"),
                       listing(m, "C:\\*.*", 0x16)});
     },
     "ok ok ok ok COM5/- CONSOLE/- LPT4.TXT/- NULL/- error 18"},
    // a drive with a list of disks
    {"DiskListOpenChangesDisk", [](Rig& r) { r.make_disk_list(); },
     [](Machine& m, Rig&) {
         return words({read_all(m, "A:\\DISK2.TXT"), read_all(m, "A:\\BOTH.TXT"), read_all(m, "A:\\SUB\\DEEP.TXT"),
                       read_all(m, "A:\\DISK1.TXT"), read_all(m, "A:\\BOTH.TXT")});
     },
     "two 2 deep one 1"},
    {"DiskListStaysWhileAFileIsOpen", [](Rig& r) { r.make_disk_list(); },
     [](Machine& m, Rig&) {
         const Result h = m.open("A:\\DISK1.TXT", OPEN_READ);
         const std::string other = read_all(m, "A:\\DISK2.TXT");
         m.close(h.value);
         return words({outcome(h), other, read_all(m, "A:\\DISK2.TXT")});
     },
     "ok error 2 two"},
    {"DiskListNameOnNoDisk", [](Rig& r) { r.make_disk_list(); },
     [](Machine& m, Rig&) { return words({read_all(m, "A:\\NONE.TXT"), listing(m, "A:\\*.*", 0)}); },
     "error 2 BOTH.TXT/- DISK1.TXT/- error 18"},
    {"DiskListSearchChangesDisk", [](Rig& r) { r.make_disk_list(); },
     [](Machine& m, Rig&) { return words({listing(m, "A:\\DISK2.*", 0), listing(m, "A:\\*.*", 0x16)}); },
     "DISK2.TXT/- error 18 BOTH.TXT/- DISK2.TXT/- SUB/D error 18"},

    // the standard handles
    {"PrinterHandleTakesEveryByte", nothing,
     [](Machine& m, Rig&) {
         const std::uint8_t byte = 'x';
         return words({counted(m.write(4, std::span(&byte, 1))), counted(m.close(4))});
     },
     "ok 1 ok 0"},
    {"SeekBeforeTheStartWraps", [](Rig& r) { r.make_file("C:\\DATA.BIN", "abcd"); },
     [](Machine& m, Rig&) {
         const Result h = m.open("C:\\DATA.BIN", OPEN_READ);
         const SeekResult s = m.seek(h.value, SEEK_FROM_CURRENT, -10);
         m.close(h.value);
         return words({s.ok() ? "ok" : "error", std::to_string(s.position)});
     },
     "ok 4294967286"},

    // 30h, 47h
    {"DosVersion", nothing, [](Machine& m, Rig&) { return std::to_string(m.dos_version()); }, "5"},
    {"CurrentDirUnknownDrive", nothing,
     [](Machine& m, Rig&) {
         std::array<char, 64> dir{};
         return outcome(m.current_dir(17, dir));
     },
     "error 15"},
};

void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(Kind kind, std::ostream* os) { *os << kind_name(kind); }

class ServiceCases : public ::testing::TestWithParam<std::tuple<Kind, ServiceCase>> {};

TEST_P(ServiceCases, AnswerAsDos) {
    const auto& [kind, c] = GetParam();
    const std::unique_ptr<Rig> rig = make_rig(kind);
    c.setup(*rig);
    EXPECT_EQ(c.run(rig->machine(), *rig), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Machines, ServiceCases,
                         ::testing::Combine(::testing::Values(Kind::Sim, Kind::Host, Kind::Image),
                                            ::testing::ValuesIn(CASES)),
                         [](const auto& info) {
                             return std::string(kind_name(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace dos
