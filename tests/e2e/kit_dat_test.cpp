// What a preservationist holds a set against: `mkdisks dat` writes a DAT
// that python's XML parser reads, with the Logiqx DTD's names and the
// hashes python gives; verify holds disks against it in any container and
// order; per disk the hash of the volume's sectors, the same in a raw image
// and an ImageDisk file; the labels of boot sector, root directory and
// table, and a note where they differ.
#include <gtest/gtest.h>

#include <set>

#include "tests/dos/fat/imd_writer.h"
#include "tests/e2e/json_fields.h"
#include "tests/e2e/kit_support.h"
#include "tests/support/built_programs.h"
#include "tests/support/tool_lookup.h"

namespace kit_test {
namespace {

std::vector<std::uint8_t> as_imd(const std::string& raw, const imd_test::Options& options = {}) {
    return imd_test::to_imd(kt_test::bytes_of(raw), imd_test::FLOPPY_1440, options);
}

// The demo set's images, raw and as ImageDisk files, and its folders.
class DatBench {
  public:
    DatBench() : root_("kit_dat") {
        for (const char* disk : {"disk1", "disk2"}) {
            const std::string raw = read_file(DemoDrives::demo() / (std::string(disk) + ".img"));
            write_file(path() / (std::string(disk) + ".img"), raw);
            write_file(path() / (std::string(disk) + ".imd"), as_imd(raw));
            fs::copy(DemoDrives::demo() / disk, path() / disk, fs::copy_options::recursive);
        }
    }
    fs::path path() const { return root_.path(); }

    kt_test::ProcessResult mkdisks(const std::vector<std::string>& args) const {
        return run_in(path(), KT_MKDISKS_PROGRAM, args);
    }
    // The DAT of those disks, written to NAME.
    void dat(const std::string& name, const std::vector<std::string>& disks) const {
        std::vector<std::string> args{"dat"};
        args.insert(args.end(), disks.begin(), disks.end());
        const kt_test::ProcessResult r = mkdisks(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        write_file(path() / name, r.out);
    }
    JsonFields verify_json(std::vector<std::string> args, int& status) const {
        args.insert(args.begin(), {"verify", "--json"});
        const kt_test::ProcessResult r = mkdisks(args);
        status = r.status;
        return parse_json(r.out);
    }

  private:
    kt_test::ScratchFolder root_;
};

// Each <rom> as "name size crc sha1", and every element and attribute name
// used, as python's ElementTree reads the DAT.
struct ParsedDat {
    std::vector<std::string> roms;
    std::set<std::string> names;
};
ParsedDat python_dat(const fs::path& dat) {
    kt_test::ProcessRun run;
    run.program = kt_test::find_tool("python3").string();
    run.args = {"-c",
                "import sys, xml.etree.ElementTree as ET\n"
                "root = ET.parse(sys.argv[1]).getroot()\n"
                "for e in root.iter():\n"
                "    print('element ' + e.tag)\n"
                "    for a in e.attrib: print('attribute ' + e.tag + '.' + a)\n"
                "for r in root.iter('rom'):\n"
                "    print('rom ' + r.get('name') + ' ' + r.get('size') + ' ' + r.get('crc') + ' ' + r.get('sha1'))\n",
                dat.string()};
    run.env["PYTHONIOENCODING"] = "utf-8";
    const kt_test::ProcessResult r = kt_test::run_process(run);
    EXPECT_EQ(r.status, 0) << r.err;
    ParsedDat parsed;
    for (const std::string& line : lines_of(r.out)) {
        if (line.starts_with("rom ")) parsed.roms.push_back(line.substr(4));
        if (!line.starts_with("rom ")) parsed.names.insert(line);
    }
    return parsed;
}

std::string rom_line(const std::string& name, const fs::path& file) {
    const std::string h = python_hashes(file);
    return name + " " + std::to_string(fs::file_size(file)) + " " + h.substr(0, 8) + " " + h.substr(9);
}

TEST(KitDat, TheDatIsLogiqxXmlWithTheHashesPythonGives) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::mkdisks);
    const DatBench bench;
    bench.dat("raw.dat", {"disk2.img", "disk1.img"});
    const ParsedDat raw = python_dat(bench.path() / "raw.dat");
    // The Logiqx DTD's names, no others.
    EXPECT_EQ(raw.names,
              (std::set<std::string>{"element datafile", "element header", "element name", "element description",
                                     "element version", "element author", "element game", "element rom",
                                     "attribute game.name", "attribute rom.name", "attribute rom.size",
                                     "attribute rom.crc", "attribute rom.sha1"}));
    // In the set's order, each file with its disk; a raw image is its volume.
    const fs::path p = bench.path();
    EXPECT_EQ(raw.roms, (std::vector<std::string>{
                            rom_line("disk1\\KORVAL.0", p / "disk1/KORVAL.0"),
                            rom_line("disk1\\KORVAL.1", p / "disk1/KORVAL.1"),
                            rom_line("disk1\\INSTALL.EXE", p / "disk1/INSTALL.EXE"),
                            rom_line("disk1\\README.TXT", p / "disk1/README.TXT"),
                            rom_line("disk1\\DISKCHEK.EXE", p / "disk1/DISKCHEK.EXE"),
                            rom_line("disk1.img", p / "disk1.img"),
                            rom_line("disk2\\KORVAL.2", p / "disk2/KORVAL.2"),
                            rom_line("disk2.img", p / "disk2.img"),
                        }));
    // From ImageDisk files the same entries, and the files themselves.
    bench.dat("imd.dat", {"disk1.imd", "disk2.imd"});
    std::vector<std::string> expected = raw.roms;
    expected.insert(expected.begin() + 6, rom_line("disk1.imd", p / "disk1.imd"));
    expected.push_back(rom_line("disk2.imd", p / "disk2.imd"));
    EXPECT_EQ(python_dat(p / "imd.dat").roms, expected);
}

TEST(KitDat, VerifyHoldsDisksAgainstADatInAnyContainerAndOrder) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::mkdisks);
    const DatBench bench;
    bench.dat("raw.dat", {"disk1.img", "disk2.img"});
    bench.dat("imd.dat", {"disk1.imd", "disk2.imd"});
    int status = -1;
    JsonFields j = bench.verify_json({"--dat", "raw.dat", "disk2.imd", "disk1.imd"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(j["dat.verdict"], "MATCH");
    EXPECT_EQ(j["dat.entries.#"], "8");
    EXPECT_EQ(j["disks.0.disk"], "disk1.imd");
    EXPECT_EQ(j["disks.0.volume.sha1"], python_hashes(bench.path() / "disk1.img").substr(9));
    // The other dump's own files fail nothing when the volumes match.
    j = bench.verify_json({"--dat", "imd.dat", "disk1.img", "disk2.img"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(j["dat.entries.6.name"], "disk1.imd");
    EXPECT_EQ(j["dat.entries.6.verdict"], "OTHER DUMP");

    // A changed file, named with both hashes; a stray one, as extra.
    std::string korval0 = read_file(bench.path() / "disk1" / "KORVAL.0");
    korval0[7] = static_cast<char>(korval0[7] ^ 0x20);
    write_file(bench.path() / "disk1" / "KORVAL.0", korval0);
    write_file(bench.path() / "disk2" / "EXTRA.TXT", "x");
    j = bench.verify_json({"--dat", "raw.dat", "disk1", "disk2"}, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(j["dat.verdict"], "MISMATCH");
    EXPECT_EQ(j["dat.entries.0.verdict"], "CHANGED");
    EXPECT_EQ(j["dat.entries.0.sha1"], python_hashes(DemoDrives::demo() / "disk1" / "KORVAL.0").substr(9));
    EXPECT_EQ(j["dat.entries.0.found.sha1"], python_hashes(bench.path() / "disk1" / "KORVAL.0").substr(9));
    EXPECT_EQ(j["dat.entries.5.verdict"], "NO VOLUME");  // disk 1 given as a folder
    EXPECT_EQ(j["dat.entries.8.name"], "disk2\\EXTRA.TXT");
    EXPECT_EQ(j["dat.entries.8.verdict"], "EXTRA");
    const kt_test::ProcessResult text = bench.mkdisks({"verify", "--dat", "raw.dat", "disk1", "disk2"});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("CHANGED: disk1\\KORVAL.0 (the DAT gives size "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("EXTRA: disk2\\EXTRA.TXT (A:\\EXTRA.TXT on disk2)\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("The disks do not match the DAT.\n"), std::string::npos) << text.out;
}

TEST(KitDat, ADatThatIsNotWellFormedIsOneLineAndStatus2) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::mkdisks);
    const DatBench bench;
    bench.dat("raw.dat", {"disk1.img", "disk2.img"});
    const std::string dat = read_file(bench.path() / "raw.dat");
    write_file(bench.path() / "cut.dat", dat.substr(0, dat.size() / 2));
    const kt_test::ProcessResult r = bench.mkdisks({"verify", "--dat", "cut.dat", "disk1.img", "disk2.img"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(r.err.starts_with("mkdisks: cut.dat is not well-formed XML: line ")) << r.err;
    int status = -1;
    JsonFields j = bench.verify_json({"--dat", "cut.dat", "disk1.img", "disk2.img"}, status);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(j["error"].starts_with("cut.dat is not well-formed XML")) << j["error"];
}

TEST(KitDat, LabelsAndTheVolumesSectorsAreReported) {
    KT_SKIP_UNLESS_BUILT(kt_test::built::demo_set, kt_test::built::mkdisks);
    const DatBench bench;
    const fs::path p = bench.path();
    // The boot sector's label (at 43, behind the 29h signature) made to differ.
    std::string relabelled = read_file(p / "disk1.img");
    relabelled.replace(43, 11, "BOOTLABEL  ");
    write_file(p / "relabelled.img", relabelled);
    // A sector the ImageDisk file leaves out, in the free last cylinder.
    imd_test::Options options;
    options.choose = [](std::uint32_t c, std::uint32_t h, std::uint32_t s) {
        return c == 79 && h == 1 && s == 18 ? imd_test::Choice{imd_test::Choice::MISSING} : imd_test::Choice{};
    };
    write_file(p / "holed.imd", as_imd(read_file(p / "disk2.img"), options));

    int status = -1;
    JsonFields j = bench.verify_json({"relabelled.img", "holed.imd"}, status);
    EXPECT_EQ(j["disks.0.label"], "kordisk1");
    EXPECT_EQ(j["disks.0.boot_label"], "BOOTLABEL");
    EXPECT_EQ(j["disks.0.root_label"], "KORDISK1");
    EXPECT_EQ(j["disks.0.notes.#"], "1");
    EXPECT_EQ(j["disks.0.notes.0"], "its boot sector's label, BOOTLABEL, is not its root directory's, KORDISK1");
    EXPECT_EQ(j["disks.1.root_label"], "KORDISK2");
    EXPECT_EQ(j["disks.1.volume.size"], "1474560");
    EXPECT_EQ(j["disks.1.volume.sha1"], "null");
    EXPECT_EQ(j["disks.1.volume.unreadable_sectors"], "1");
    // A sector no file holds fails neither the disk nor the set.
    EXPECT_EQ(j["disks.1.verdict"], "NO TABLE");
    EXPECT_EQ(status, 0);

    // A label the table does not name is said; a DAT is refused where a
    // sector cannot be read.
    j = bench.verify_json({"disk1.imd", "disk2.imd"}, status);
    EXPECT_EQ(j["disks.0.notes.#"], "0");
    const kt_test::ProcessResult dat = bench.mkdisks({"dat", "disk1.img", "holed.imd"});
    EXPECT_EQ(dat.status, 1);
    EXPECT_EQ(dat.out, "");
    EXPECT_EQ(dat.err, "mkdisks: cannot write a DAT: holed.imd: 1 sector of its volume cannot be read.\n");
    if (!kt_test::missing_tools({"mlabel"}).empty()) GTEST_SKIP() << kt_test::missing_tools({"mlabel"});
    ASSERT_EQ(outside_tool("mlabel", {"-i", (p / "disk1.img").string(), "::OTHER"}).status, 0);
    const kt_test::ProcessResult text = bench.mkdisks({"verify", "--hashes", "disk1.img", "disk2.img"});
    EXPECT_NE(text.out.find("Note: its table names the disk kordisk1, but its volume label is OTHER.\n"),
              std::string::npos)
        << text.out;
}

}  // namespace
}  // namespace kit_test
