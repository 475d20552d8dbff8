// The whole install on the host with its copies made in the kernel (the
// host machine's bulk copy) and as INSTALL.EXE makes them (a read and a
// write per block) side by side: the screen, the exit code and the files
// left on drive C: must be the same on a normal run and wherever the disk
// fills, on a host folder and on a FAT image.
#include <fcntl.h>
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
#include "install/copying.h"
#include "install/host/host_buffers.h"
#include "install/main_sequence.h"
#include "tests/dos/host/host_test_support.h"
#include "tests/install/bulk_machine.h"
#include "tests/install/packed_files.h"
#include "tests/support/machine_files.h"

namespace install {
namespace {

using Bytes = std::vector<std::uint8_t>;
using dos::testing::ScratchFolder;
using testing::korval_dat;
using testing::literal_stream;
using testing::noise;

// The installer's machine keeps the screen and ends the program by
// throwing.
class Screen : public dos::ForwardingMachine {
  public:
    using ForwardingMachine::ForwardingMachine;
    std::string screen;

    dos::Result write(std::uint16_t handle, std::span<const std::uint8_t> bytes) override {
        if (handle != dos::HANDLE_STDOUT) return ForwardingMachine::write(handle, bytes);
        screen.append(bytes.begin(), bytes.end());
        return {false, static_cast<std::uint16_t>(bytes.size())};
    }
    [[noreturn]] void terminate(std::uint8_t return_code) override {
        throw dos::ProgramEnd{return_code, false};
    }
};

// Its copies go to the host's kernel path or through the loop of reads and
// writes that a copy in bulk stands for.
class Watcher final : public testing::WithBulkPaths<Screen> {
  public:
    Watcher(dos::Machine& inner, bool kernel) : WithBulkPaths(inner), kernel_(kernel) {}

    dos::host::BlockCopy copy_blocks(std::uint16_t from, std::uint16_t to,
                                     std::span<std::uint8_t> buffer) override {
        return kernel_ ? below_->copy_blocks(from, to, buffer)
                       : dos::host::copy_blocks_of(*this, from, to, buffer);
    }

  private:
    bool kernel_;
};

const char* const GAME_FILES[] = {"README.TXT", "KORVAL.EXE", "KORVAL.DAT", "KORVAL.LFF"};

struct Outcome {
    std::string screen;
    int exit_code = -1;
    std::vector<Bytes> files;  // GAME_FILES as the game's folder holds them; empty when missing
};

// The whole install into C:\KORVAL, or its copies alone into the root of
// C: (an image with too little room for the install's own check of space).
enum class Stages { INSTALL, COPIES };

void put_text(Context& ctx, Ref at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        ctx.data.set_byte(static_cast<Ref>(at + i), static_cast<std::uint8_t>(text[i]));
    ctx.data.set_byte(static_cast<Ref>(at + text.size()), 0);
}

// The copies as the install script makes them, KORVAL.2 beside KORVAL.1.
void copy_the_game(Context& ctx) {
    const Layout& l = ctx.layout;
    ctx.data.set_byte(l.exit_code, EXIT_FILE_ERROR);
    put_text(ctx, l.source_dir, "A:");
    put_text(ctx, l.dir_area, "C:");
    ctx.data.set_word(l.dest_dir, l.dir_area);
    copy_file(ctx, l.name_readme, l.name_readme, {.create_dest = true, .close_dest = true});
    copy_file(ctx, l.name_korval0, l.name_exe, {.create_dest = true, .close_dest = true});
    copy_file(ctx, l.name_korval1, l.name_dat, {.create_dest = true, .close_dest = false});
    copy_file(ctx, l.name_korval2, l.name_dat, {.create_dest = false, .close_dest = true});
}

// Disk 1 and disk 2 side by side in A:, as on a disk already changed.
class HostInstall {
  public:
    HostInstall() {
        std::filesystem::create_directories(folder_ / "a");
        kt_test::write_file(folder_ / "a" / "INSTALL.EXE", "MZ");
        kt_test::write_file(folder_ / "a" / "README.TXT", noise(3000, 1));
        kt_test::write_file(folder_ / "a" / "KORVAL.0", noise(65535 + 10, 2));
        const Bytes dat = korval_dat(0, 12, literal_stream(noise(300000, 3)));
        const auto half = static_cast<std::ptrdiff_t>(dat.size() / 2);
        kt_test::write_file(folder_ / "a" / "KORVAL.1", Bytes(dat.begin(), dat.begin() + half));
        kt_test::write_file(folder_ / "a" / "KORVAL.2", Bytes(dat.begin() + half, dat.end()));
        kt_test::write_file(folder_ / "keys", "c\n\n");
        dat_size_ = dat.size();
    }

    [[nodiscard]] std::uint64_t dat_size() const { return dat_size_; }

    // C: a folder whose files may grow to `room` bytes each, or an image.
    Outcome run(bool kernel, std::optional<std::uint64_t> room, Stages stages = Stages::INSTALL,
                const std::optional<Bytes>& image = {}) const {
        const std::filesystem::path c = image ? folder_ / "C.IMG" : folder_ / "c";
        std::filesystem::remove_all(c);
        if (image) {
            kt_test::write_file(c, *image);
        } else {
            std::filesystem::create_directories(c);
        }
        const std::filesystem::path report = folder_ / "report";
        const dos::DriveMap drives{{'A', folder_ / "a"}, {'C', c}};
        const pid_t child = dos::testing::start_child([&] {
            if (room) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{*room, RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            const int keys = ::open((folder_ / "keys").c_str(), O_RDONLY);
            const int null = ::open("/dev/null", O_WRONLY);
            dos::HostMachine host(drives, folder_ / "a", folder_ / "a" / "INSTALL.EXE", {},
                                  dos::HostStreams{keys, null, null});
            Watcher watcher(host, kernel);
            const auto data = std::make_unique<DataArea>();
            const Layout layout = lay_out(*data);
            const auto storage = std::make_unique<HostBuffers>();
            LargeBuffers buffers = storage->views();
            const auto unpacker = std::make_unique<unpack::Unpacker>();
            Context ctx{watcher, *data, layout, buffers, *unpacker};
            int code = -1;
            try {
                if (stages == Stages::INSTALL) {
                    run_install(ctx);
                } else {
                    copy_the_game(ctx);
                    code = 0;
                }
            } catch (const dos::ProgramEnd& end) {
                code = end.code;
            }
            const rlimit no_limit{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &no_limit);  // for the report
            kt_test::write_file(report, std::to_string(code) + "\n" + watcher.screen);
            ::_exit(0);
        });
        const dos::testing::ChildEnd end = dos::testing::wait_child(child);
        Outcome out;
        if (!end.exited || end.code != 0) return out;
        const std::string text = kt_test::read_file(report);
        out.exit_code = std::stoi(text.substr(0, text.find('\n')));
        out.screen = text.substr(text.find('\n') + 1);
        dos::HostMachine reader(drives, folder_.path(), folder_ / "prog");
        for (const char* name : GAME_FILES) {
            const std::string path = std::string(stages == Stages::INSTALL ? "C:\\KORVAL\\" : "C:\\") + name;
            const std::string bytes = kt_test::read_all(reader, path.c_str());
            out.files.emplace_back(bytes.begin(), bytes.end());
        }
        return out;
    }

  private:
    ScratchFolder folder_{"kt-host-copies"};
    std::uint64_t dat_size_ = 0;
};

void expect_same(const Outcome& loop, const Outcome& kernel, const std::string& what) {
    EXPECT_EQ(kernel.exit_code, loop.exit_code) << what;
    EXPECT_EQ(kernel.screen, loop.screen) << what;
    ASSERT_EQ(kernel.files.size(), loop.files.size()) << what;
    for (std::size_t f = 0; f < loop.files.size(); ++f)
        EXPECT_TRUE(kernel.files[f] == loop.files[f])
            << what << ": " << GAME_FILES[f] << " has " << kernel.files[f].size() << " bytes, not "
            << loop.files[f].size();
}

TEST(HostCopies, AFolderThatFillsAnywhereEndsAsTheLoopOfReadsAndWrites) {
    const HostInstall install;
    const Outcome normal = install.run(true, std::nullopt);
    ASSERT_EQ(normal.exit_code, 0) << normal.screen;
    EXPECT_EQ(normal.files[2].size(), install.dat_size());
    expect_same(install.run(false, std::nullopt), normal, "normal run");
    // Each file may grow to `room`: README.TXT, KORVAL.EXE and the halves
    // of KORVAL.DAT fill in their first, second or a later block.
    const std::uint64_t half = install.dat_size() / 2;
    for (const std::uint64_t room :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2999}, std::uint64_t{65534}, std::uint64_t{65535},
          std::uint64_t{65536}, std::uint64_t{65545}, half - 1, half, half + 1, half + 65535,
          install.dat_size() - 1}) {
        const std::string what = "files of up to " + std::to_string(room) + " bytes";
        const Outcome loop = install.run(false, room);
        const Outcome kernel = install.run(true, room);
        expect_same(loop, kernel, what);
        EXPECT_EQ(loop.exit_code, 2) << what;
        EXPECT_NE(loop.screen.find("ERROR: Write error in file C:\\KORVAL\\"), std::string::npos) << what;
    }
}

// A 1.44 MB image whose free space ends in the copies: the layer copies an
// image's files itself, with the same outcome.
Bytes image_with_free(std::uint32_t free_bytes) {
    auto device =
        std::make_unique<dos::fat::MemoryDevice>(dos::fat::format_floppy(dos::fat::FORMAT_1440K, "", 7));
    const dos::fat::MemoryDevice& bytes = *device;
    auto v = dos::fat::Volume::mount(std::move(device)).volume;
    const std::uint64_t spare = std::uint64_t{v->free_clusters()} * v->geometry().cluster_bytes();
    if (spare > free_bytes) {
        const Bytes filler(spare - free_bytes, 0x46);
        v->write(*v->open(v->create(dos::fat::Dir{}, "FILLER", 0).value), 0, filler);
    }
    return bytes.bytes();
}

TEST(HostCopies, AFatImageThatFillsEndsTheSameWay) {
    const HostInstall install;
    for (const std::uint32_t free_bytes : {512u, 65536u, 65536u + 3072u + 512u, 200000u}) {
        const std::string what = std::to_string(free_bytes) + " bytes free";
        const Bytes image = image_with_free(free_bytes);
        const Outcome loop = install.run(false, std::nullopt, Stages::COPIES, image);
        const Outcome kernel = install.run(true, std::nullopt, Stages::COPIES, image);
        expect_same(loop, kernel, what);
        EXPECT_EQ(loop.exit_code, 2) << what;
        EXPECT_NE(loop.screen.find("ERROR: Write error in file C:\\"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace install
