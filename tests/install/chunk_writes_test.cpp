// The unpacking stage's two ways of writing a chunk's output, INSTALL.EXE's
// pieces of 32,768 bytes at every chunk's end and the host build's writes
// of the whole output area, side by side: the screen, the exit code and
// KORVAL.LFF must be the same on a normal run and on a disk that fills at
// any point, on the simulated PC and on a host folder and a FAT image.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/host/fat/format.h"
#include "dos/host/fat/volume.h"
#include "dos/host/host_machine.h"
#include "dos/sim/forwarding_machine.h"
#include "dos/sim/sim_machine.h"
#include "install/context.h"
#include "install/extraction.h"
#include "install/file_services.h"
#include "install/host/host_buffers.h"
#include "install/main_sequence.h"
#include "tests/dos/host/host_test_support.h"
#include "tests/install/bulk_machine.h"
#include "tests/install/packed_files.h"
#include "tests/support/machine_files.h"

namespace install {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::noise;
// The sizes of the file writes made after each progress mark or copy mark
// ("\xFE" alone on the screen); the first group holds those before any.
using WriteGroups = std::vector<std::vector<std::size_t>>;

constexpr std::uint32_t STREAM_AT = 12;
constexpr std::size_t CHUNK = READ_BUFFER_SIZE;

// INSTALL.EXE's writes in pieces, or the host build's gathered writes: the
// installer's machine has bulk paths or not.
enum class ChunkWrites { IN_PIECES, GATHERED };

// The machine the installer runs on: it keeps the screen, groups the file
// writes by mark and ends the program by throwing, as the SimMachine does,
// whatever machine lies below.
class Recorder : public dos::ForwardingMachine {
  public:
    using ForwardingMachine::ForwardingMachine;
    std::string screen;
    WriteGroups writes{{}};
    // The file bytes written before each mark.
    std::vector<std::uint64_t> written_at_marks;

    dos::Result write(std::uint16_t handle, std::span<const std::uint8_t> bytes) override {
        if (handle != dos::HANDLE_STDOUT) {
            const dos::Result w = ForwardingMachine::write(handle, bytes);
            took(bytes.size(), w.ok() ? w.value : 0);
            return w;
        }
        screen.append(bytes.begin(), bytes.end());
        if (bytes.size() == 1 && bytes[0] == 0xFE) {
            writes.emplace_back();
            written_at_marks.push_back(written_);
        }
        return {false, static_cast<std::uint16_t>(bytes.size())};
    }
    [[noreturn]] void terminate(std::uint8_t return_code) override { throw dos::ProgramEnd{return_code, false}; }

  protected:
    void took(std::size_t asked, std::size_t written) {
        writes.back().push_back(asked);
        written_ += written;
    }

  private:
    std::uint64_t written_ = 0;
};

// The same with bulk paths, each block write one write in the groups.
class BulkRecorder final : public testing::WithBulkPaths<Recorder> {
  public:
    using WithBulkPaths::WithBulkPaths;

    dos::host::BlockWrite write_block(std::uint16_t handle, std::span<const std::uint8_t> bytes) override {
        const dos::host::BlockWrite w = WithBulkPaths::write_block(handle, bytes);
        took(bytes.size(), w.carry ? 0 : w.count);
        return w;
    }
};

// What a run leaves behind.
struct Outcome {
    std::string screen;
    std::optional<int> exit_code;  // none when the stage returned
    WriteGroups writes;
    Bytes lff;
    std::vector<std::uint64_t> written_at_marks;
};

// The installer's state for one run, as main() lays it out.
class Installer {
  public:
    Installer(dos::Machine& machine, ChunkWrites writes)
        : pieces_(machine),
          bulk_(machine),
          recorder_(writes == ChunkWrites::GATHERED ? static_cast<Recorder&>(bulk_) : pieces_) {}

    template <class Run>
    Outcome run(Run&& steps) {
        Outcome out;
        try {
            steps(ctx_);
        } catch (const dos::ProgramEnd& end) {
            out.exit_code = end.code;
        }
        out.screen = recorder_.screen;
        out.writes = recorder_.writes;
        out.written_at_marks = recorder_.written_at_marks;
        return out;
    }

    // The unpacking stage in the current directory, as the main sequence
    // runs it, with file errors framed.
    Outcome unpack() {
        data_->set_byte(layout_.exit_code, EXIT_FILE_ERROR);
        return run([](Context& ctx) {
            const std::uint16_t packed = open_file(ctx, ctx.layout.name_dat);
            locate_packed_stream(ctx, packed);
            const std::uint16_t output = create_file(ctx, ctx.layout.name_lff);
            extract_packed_file(ctx, packed, output);
            close_file(ctx, output);
        });
    }

    Outcome install() {
        return run([](Context& ctx) { run_install(ctx); });
    }

  private:
    Recorder pieces_;
    BulkRecorder bulk_;
    Recorder& recorder_;
    std::unique_ptr<DataArea> data_ = std::make_unique<DataArea>();
    Layout layout_ = lay_out(*data_);
    std::unique_ptr<HostBuffers> storage_ = std::make_unique<HostBuffers>();
    LargeBuffers buffers_ = storage_->views();
    std::unique_ptr<unpack::Unpacker> unpacker_ = std::make_unique<unpack::Unpacker>();
    Context ctx_{recorder_, *data_, layout_, buffers_, *unpacker_};
};

// A stream of one block without definitions, built construct by construct,
// with the output it stands for.
class Stream {
  public:
    Stream() : raw_{0x00, 0x00} {}
    void literal(const Bytes& data) {
        for (std::size_t at = 0; at < data.size(); at += 16383) {
            const std::size_t n = std::min<std::size_t>(data.size() - at, 16383);
            raw_.insert(raw_.end(), {static_cast<std::uint8_t>(0x40 + (n >> 8)), static_cast<std::uint8_t>(n)});
            raw_.insert(raw_.end(), data.begin() + at, data.begin() + at + n);
        }
        output_.insert(output_.end(), data.begin(), data.end());
    }
    void repeat(std::size_t total, std::uint8_t value) {
        output_.insert(output_.end(), total, value);
        while (total > 0) {
            const std::size_t n = std::min<std::size_t>(total, 16383);
            raw_.insert(raw_.end(), {static_cast<std::uint8_t>(0xC0 + (n >> 8)), static_cast<std::uint8_t>(n), value});
            total -= n;
        }
    }
    // Repeats of length 0 up to raw byte `end` of the stream, or past it.
    void nothing_until(std::size_t end) {
        while (raw_.size() < end) raw_.insert(raw_.end(), {0xC0, 0x00, 0x5A});
    }
    [[nodiscard]] std::size_t size() const { return raw_.size(); }
    [[nodiscard]] const Bytes& output() const { return output_; }

    // KORVAL.DAT: locator word 0, the stream offset at 8, the stream at 12
    // with its end code.
    [[nodiscard]] Bytes dat() const {
        Bytes file = {0, 0, 0, 0, 0, 0, 0, 0, STREAM_AT, 0, 0, 0};
        file.insert(file.end(), raw_.begin(), raw_.end());
        file.push_back(0x00);
        return file;
    }

  private:
    Bytes raw_;
    Bytes output_;
};

// Chunks (counted from 0) whose output is shorter than a piece of 32,768
// bytes (0), spans many pieces and the 64 KiB of copy_buffer (1), is
// nothing at all (2), outgrows the host's output area twice over (3), and
// is about what a chunk of text gives (4).
constexpr std::size_t EMPTY_CHUNK = 2;

Stream mixed_stream() {
    Stream s;
    s.literal(noise(40000, 1));
    s.repeat(300000, 0x41);
    s.literal(noise(20000, 2));
    s.nothing_until(3 * CHUNK + 100);
    s.repeat(2 * OUTPUT_AREA_SIZE + 5000, 0x42);
    s.literal(noise(30000, 3));
    s.repeat(70000, 0x43);
    return s;
}

// A little output, then many chunks with none (more than the host holds
// marks for), then a little more.
Stream sparse_stream() {
    Stream s;
    s.literal(noise(1000, 4));
    s.nothing_until(100 * CHUNK);
    s.literal(noise(5000, 5));
    return s;
}

// Each chunk's output goes out at its end in writes of WRITE_SIZE bytes
// and one of the rest, or in one write of 0 bytes when there is none.
// `chunks` holds the groups of the stage's own marks only.
void expect_chunk_writes(const WriteGroups& chunks, const std::string& what) {
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        const std::vector<std::size_t>& writes = chunks[c];
        // Only the read after the end code finds nothing to write.
        if (writes.empty()) {
            EXPECT_EQ(c, chunks.size() - 1) << what << ": chunk " << c << " wrote nothing";
            continue;
        }
        for (std::size_t w = 0; w + 1 < writes.size(); ++w) {
            EXPECT_EQ(writes[w], unpack::WRITE_SIZE) << what << ": chunk " << c;
        }
        EXPECT_LE(writes.back(), unpack::WRITE_SIZE) << what << ": chunk " << c;
        if (writes.size() > 1) {
            EXPECT_GT(writes.back(), 0u) << what << ": chunk " << c;
        }
    }
}

// The host's writes: the whole output area each time, the rest at the end.
void expect_whole_areas(const WriteGroups& groups, std::uint64_t total, const std::string& what) {
    std::vector<std::size_t> writes;
    for (const std::vector<std::size_t>& group : groups)
        writes.insert(writes.end(), group.begin(), group.end());
    ASSERT_EQ(writes.size(), (total + OUTPUT_AREA_SIZE - 1) / OUTPUT_AREA_SIZE) << what;
    for (std::size_t w = 0; w + 1 < writes.size(); ++w)
        EXPECT_EQ(writes[w], OUTPUT_AREA_SIZE) << what << ": write " << w;
}

// The groups of the stage alone: the marks of the unpacking are the last
// `chunks` ones.
WriteGroups last_groups(const WriteGroups& all, std::size_t chunks) {
    return WriteGroups(all.end() - static_cast<std::ptrdiff_t>(chunks), all.end());
}

// The reads of the stage: the stream's chunks, the last one ending in the
// end code, then the read that finds nothing behind it.
std::size_t chunk_count(const Stream& s) { return (s.size() + 1 + CHUNK - 1) / CHUNK + 1; }

void expect_same(const Outcome& pieces, const Outcome& gathered, const std::string& what) {
    EXPECT_EQ(gathered.screen, pieces.screen) << what;
    EXPECT_EQ(gathered.exit_code, pieces.exit_code) << what;
    EXPECT_EQ(gathered.lff.size(), pieces.lff.size()) << what;
    EXPECT_TRUE(gathered.lff == pieces.lff) << what;
}

// --- the simulated PC -------------------------------------------------------

Outcome unpack_on_sim(const Bytes& dat, ChunkWrites writes, std::optional<std::uint64_t> room,
                      int failing_read = 0) {
    dos::SimMachine sim;
    sim.add_drive('C');
    sim.set_current('C');
    sim.add_file("C:\\KORVAL.DAT", dat);
    if (room) sim.fill_disk_after('C', *room);
    if (failing_read > 0) sim.fail_nth(dos::Op::Read, failing_read);
    Outcome out = Installer(sim, writes).unpack();
    out.lff = sim.file("C:\\KORVAL.LFF").value_or(Bytes{});
    return out;
}

TEST(ChunkWrites, ANormalRunShowsTheSameMarksAndBytes) {
    for (const Stream& s : {mixed_stream(), sparse_stream()}) {
        const std::string what = std::to_string(s.size()) + " raw bytes";
        const Outcome pieces = unpack_on_sim(s.dat(), ChunkWrites::IN_PIECES, std::nullopt);
        const Outcome gathered = unpack_on_sim(s.dat(), ChunkWrites::GATHERED, std::nullopt);
        ASSERT_EQ(pieces.exit_code, std::nullopt) << pieces.screen;
        EXPECT_TRUE(pieces.lff == s.output()) << what;
        expect_same(pieces, gathered, what);
        const std::size_t chunks = chunk_count(s);
        EXPECT_EQ(pieces.screen, std::string(chunks, '\xFE')) << what;
        expect_chunk_writes(last_groups(pieces.writes, chunks), what);
        // No mark shows before the output of every chunk before it is
        // written, which is where the pieces stand at each mark.
        ASSERT_EQ(gathered.written_at_marks.size(), pieces.written_at_marks.size()) << what;
        for (std::size_t m = 0; m < chunks; ++m)
            EXPECT_GE(gathered.written_at_marks[m], pieces.written_at_marks[m]) << what << ": mark " << m;
    }
    const Stream s = mixed_stream();
    const Outcome pieces = unpack_on_sim(s.dat(), ChunkWrites::IN_PIECES, std::nullopt);
    EXPECT_EQ(last_groups(pieces.writes, chunk_count(s))[EMPTY_CHUNK], std::vector<std::size_t>{0});
    expect_whole_areas(unpack_on_sim(s.dat(), ChunkWrites::GATHERED, std::nullopt).writes, s.output().size(),
                       "gathered");
}

// Where the disk may fill: around each piece, each chunk's end and each
// whole output area, and at the very end.
std::vector<std::uint64_t> fill_points(const WriteGroups& chunks) {
    std::vector<std::uint64_t> points = {0, 1, 32767, 32768, 32769, 65535, 65536, 65537, 100000};
    std::uint64_t at = 0;
    for (const std::vector<std::size_t>& writes : chunks) {
        const std::uint64_t start = at;
        for (std::size_t n : writes) at += n;
        for (const std::uint64_t p : {start + 1, at - 1, at, at + 1})
            if (p > start) points.push_back(p);
    }
    for (std::uint64_t area = OUTPUT_AREA_SIZE; area < at; area += OUTPUT_AREA_SIZE)
        points.insert(points.end(), {area - 1, area, area + 1});
    return points;
}

TEST(ChunkWrites, ADiskThatFillsShowsTheSameMarksErrorAndBytes) {
    for (const Stream& s : {mixed_stream(), sparse_stream()}) {
        const Outcome whole = unpack_on_sim(s.dat(), ChunkWrites::IN_PIECES, std::nullopt);
        for (const std::uint64_t room : fill_points(last_groups(whole.writes, chunk_count(s)))) {
            const std::string what =
                std::to_string(s.size()) + " raw bytes, room for " + std::to_string(room);
            const Outcome pieces = unpack_on_sim(s.dat(), ChunkWrites::IN_PIECES, room);
            const Outcome gathered = unpack_on_sim(s.dat(), ChunkWrites::GATHERED, room);
            expect_same(pieces, gathered, what);
            if (room < s.output().size()) {
                EXPECT_EQ(pieces.exit_code, 2) << what;
                EXPECT_TRUE(pieces.screen.ends_with("\xFE\r\n\nERROR: Write error in file KORVAL.LFF\r\n\a"))
                    << what;
                EXPECT_EQ(pieces.lff.size(), room) << what;
            }
        }
    }
}
// A read of KORVAL.DAT that fails, at every read of the stage: the output
// of the chunks before it goes out and their marks show, then the error;
// on a disk that fills in between, the write error comes first.
TEST(ChunkWrites, AFailingReadShowsTheSameMarksErrorAndBytes) {
    const Stream s = mixed_stream();
    // The two header reads of the locator come first.
    for (int read = 3; read <= 2 + static_cast<int>(chunk_count(s)); ++read) {
        for (const std::optional<std::uint64_t> room :
             {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{100000}}) {
            const std::string what = "read " + std::to_string(read) + (room ? " on a disk that fills" : "");
            const Outcome pieces = unpack_on_sim(s.dat(), ChunkWrites::IN_PIECES, room, read);
            const Outcome gathered = unpack_on_sim(s.dat(), ChunkWrites::GATHERED, room, read);
            expect_same(pieces, gathered, what);
            EXPECT_EQ(pieces.exit_code, 2) << what;
            EXPECT_TRUE(pieces.screen.ends_with("ERROR: Read error in file KORVAL.DAT\r\n\a") ||
                        pieces.screen.ends_with("ERROR: Write error in file KORVAL.LFF\r\n\a"))
                << what;
        }
    }
}

// The whole install on the simulated PC: disk 1 and disk 2 in drive A:, the
// game into C:\KORVAL, a C: that fills in the copies or in the unpacking.
class WholeInstall {
  public:
    explicit WholeInstall(const Bytes& dat) : dat_(dat) {}

    Outcome run(ChunkWrites writes, std::optional<std::uint64_t> room) const {
        dos::SimMachine sim;
        sim.add_floppy('A', 2);
        sim.add_file("A:\\INSTALL.EXE", "MZ", 0, 0);
        sim.add_file("A:\\README.TXT", "Read me.", 0, 0);
        sim.add_file("A:\\KORVAL.0", "MZgame", 0, 0);
        const auto half = static_cast<std::ptrdiff_t>(dat_.size() / 2);
        sim.add_file("A:\\KORVAL.1", Bytes(dat_.begin(), dat_.begin() + half), 0, 0);
        sim.add_file("A:\\KORVAL.2", Bytes(dat_.begin() + half, dat_.end()), 0, 1);
        sim.add_drive('C');
        sim.set_current('C');
        sim.set_environment({}, "A:\\INSTALL.EXE");
        sim.push_keys("CY");
        sim.push_disk_change('A', 1);
        sim.push_keys("\r");
        if (room) sim.fill_disk_after('C', *room);
        Outcome out = Installer(sim, writes).install();
        out.lff = sim.file("C:\\KORVAL\\KORVAL.LFF").value_or(Bytes{});
        return out;
    }

  private:
    Bytes dat_;
};

TEST(ChunkWrites, TheWholeInstallEndsTheSameWhereverTheDiskFills) {
    const Stream s = mixed_stream();
    const WholeInstall install(s.dat());
    const Outcome normal = install.run(ChunkWrites::GATHERED, std::nullopt);
    ASSERT_EQ(normal.exit_code, 0) << normal.screen;
    EXPECT_TRUE(normal.lff == s.output());
    EXPECT_TRUE(normal.screen.find("Making KORVAL.LFF " + std::string(chunk_count(s), '\xFE')) != std::string::npos);
    // The copies take README.TXT (8), KORVAL.EXE (6) and KORVAL.DAT.
    const std::uint64_t copies = 8 + 6 + s.dat().size();
    const std::uint64_t rooms[] = {0, 5, 8 + 6 + 100, copies, copies + 1, copies + 65536, copies + 400000,
                                   copies + s.output().size() - 1, copies + s.output().size()};
    for (const std::uint64_t room : rooms) {
        const std::string what = "room for " + std::to_string(room) + " bytes";
        expect_same(install.run(ChunkWrites::IN_PIECES, room), install.run(ChunkWrites::GATHERED, room), what);
    }
}

// --- the host's drives --------------------------------------------------------

using dos::testing::ScratchFolder;

// The stage on a host folder as drive C:, in a child process so that a
// limit on the size of the files it writes stands for a disk that fills.
Outcome unpack_in_folder(const Bytes& dat, ChunkWrites writes, std::optional<std::uint64_t> room) {
    const ScratchFolder folder("kt-chunk-writes");
    kt_test::write_file(folder / "KORVAL.DAT", dat);
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {"no pipe", -1, {}, {}, {}};
    const pid_t child = dos::testing::start_child([&] {
        ::close(pipe_ends[0]);
        if (room) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*room, *room};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        dos::HostMachine host(dos::DriveMap{{'C', folder.path()}}, folder.path(), folder / "prog");
        const Outcome out = Installer(host, writes).unpack();
        // The end, the write groups and the screen, in a form read back below.
        std::string report = std::to_string(out.exit_code.value_or(-1)) + "\n";
        for (const std::vector<std::size_t>& group : out.writes) {
            for (std::size_t n : group) report += std::to_string(n) + ",";
            report += "|";
        }
        report += "\n" + out.screen;
        for (std::size_t at = 0; at < report.size();) {
            const ssize_t n = ::write(pipe_ends[1], report.data() + at, report.size() - at);
            if (n <= 0) ::_exit(98);
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    });
    ::close(pipe_ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    const dos::testing::ChildEnd end = dos::testing::wait_child(child);
    Outcome out;
    const std::size_t code_end = report.find('\n');
    const std::size_t groups_end = report.find('\n', code_end + 1);
    if (!end.exited || end.code != 0 || groups_end == std::string::npos)
        return {"child failed", -1, {}, {}, {}};
    const int code = std::stoi(report.substr(0, code_end));
    if (code >= 0) out.exit_code = code;
    out.writes.clear();
    std::vector<std::size_t> group;
    std::string number;
    for (char c : report.substr(code_end + 1, groups_end - code_end - 1)) {
        if (c == ',') {
            group.push_back(std::stoul(number));
            number.clear();
        } else if (c == '|') {
            out.writes.push_back(group);
            group.clear();
        } else {
            number += c;
        }
    }
    out.screen = report.substr(groups_end + 1);
    out.lff = kt_test::read_bytes(folder / "KORVAL.LFF");
    return out;
}

TEST(ChunkWrites, AHostFolderThatFillsEndsTheSameWay) {
    const Stream s = mixed_stream();
    const Outcome normal = unpack_in_folder(s.dat(), ChunkWrites::GATHERED, std::nullopt);
    ASSERT_EQ(normal.exit_code, std::nullopt) << normal.screen;
    EXPECT_TRUE(normal.lff == s.output());
    expect_whole_areas(normal.writes, s.output().size(), "gathered");
    expect_same(unpack_in_folder(s.dat(), ChunkWrites::IN_PIECES, std::nullopt), normal, "normal run");
    for (const std::uint64_t room : {std::uint64_t{1}, std::uint64_t{32768}, std::uint64_t{50000},
                                     std::uint64_t{40000 + 300000 + 20000}, std::uint64_t{1500000}}) {
        const std::string what = "files of up to " + std::to_string(room) + " bytes";
        const Outcome pieces = unpack_in_folder(s.dat(), ChunkWrites::IN_PIECES, room);
        const Outcome gathered = unpack_in_folder(s.dat(), ChunkWrites::GATHERED, room);
        expect_same(pieces, gathered, what);
        EXPECT_EQ(gathered.exit_code, 2) << what;
        EXPECT_TRUE(gathered.screen.ends_with("ERROR: Write error in file KORVAL.LFF\r\n\a")) << what;
        EXPECT_EQ(gathered.lff.size(), room) << what;
    }
}

// A 1.44 MB image holding KORVAL.DAT and a filler that leaves `free_bytes`
// (whole clusters of 512 bytes) for KORVAL.LFF.
std::vector<std::uint8_t> image_with(const Bytes& dat, std::uint32_t free_bytes) {
    auto device = std::make_unique<dos::fat::MemoryDevice>(dos::fat::format_floppy(dos::fat::FORMAT_1440K, "", 7));
    const dos::fat::MemoryDevice& bytes = *device;
    auto v = dos::fat::Volume::mount(std::move(device)).volume;
    v->write(*v->open(v->create(dos::fat::Dir{}, "KORVAL.DAT", 0).value), 0, dat);
    const std::uint32_t cluster = v->geometry().cluster_bytes();
    const std::uint64_t spare = std::uint64_t{v->free_clusters()} * cluster;
    if (spare > free_bytes) {
        const Bytes filler(spare - free_bytes, 0x46);
        v->write(*v->open(v->create(dos::fat::Dir{}, "FILLER", 0).value), 0, filler);
    }
    return bytes.bytes();
}

Outcome unpack_on_image(const std::vector<std::uint8_t>& image, ChunkWrites writes) {
    const ScratchFolder folder("kt-chunk-writes");
    kt_test::write_file(folder / "C.IMG", image);
    const dos::DriveMap drives{{'C', folder / "C.IMG"}};
    Outcome out;
    {
        dos::HostMachine host(drives, folder.path(), folder / "prog");
        out = Installer(host, writes).unpack();
    }
    dos::HostMachine reader(drives, folder.path(), folder / "prog");
    const std::string lff = kt_test::read_all(reader, "C:\\KORVAL.LFF");
    out.lff.assign(lff.begin(), lff.end());
    return out;
}

TEST(ChunkWrites, AFatImageThatFillsEndsTheSameWay) {
    const Stream s = mixed_stream();
    // The whole image short of the output: it fills in the chunk that
    // outgrows the output area.
    for (const std::uint32_t free_bytes : {512u, 32768u, 33280u, 65536u + 512u, 200000u, 2000000u}) {
        const std::string what = std::to_string(free_bytes) + " bytes free";
        const std::vector<std::uint8_t> image = image_with(s.dat(), free_bytes);
        const Outcome pieces = unpack_on_image(image, ChunkWrites::IN_PIECES);
        const Outcome gathered = unpack_on_image(image, ChunkWrites::GATHERED);
        expect_same(pieces, gathered, what);
        EXPECT_EQ(gathered.exit_code, 2) << what;
        EXPECT_TRUE(gathered.screen.ends_with("ERROR: Write error in file KORVAL.LFF\r\n\a")) << what;
        EXPECT_GT(gathered.lff.size(), 0u) << what;
        EXPECT_TRUE(std::equal(gathered.lff.begin(), gathered.lff.end(), s.output().begin())) << what;
    }
}

}  // namespace
}  // namespace install
