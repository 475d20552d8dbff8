// korpack: makes, unpacks and describes KORVAL.DAT.
//   korpack pack INPUT KORVAL.DAT
//   korpack unpack KORVAL.DAT OUTPUT
//   korpack info KORVAL.DAT
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/korpack/dat_unpacker.h"
#include "tools/korpack/korval_dat.h"

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int EXIT_FAILED = 1;

int usage() {
    std::cerr << "usage: korpack pack INPUT KORVAL.DAT\n"
                 "       korpack unpack KORVAL.DAT OUTPUT\n"
                 "       korpack info KORVAL.DAT\n";
    return EXIT_USAGE;
}

int fail(const std::string& what, const std::string& path) {
    std::cerr << "korpack: " << what << ": " << path << "\n";
    return EXIT_FAILED;
}

int pack(const std::string& input_path, const std::string& dat_path) {
    std::ifstream input(input_path, std::ios::binary);
    if (!input) return fail(std::string("cannot open ") + std::strerror(errno), input_path);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(input)),
                                         std::istreambuf_iterator<char>());
    if (input.bad()) return fail("cannot read", input_path);
    const std::vector<std::uint8_t> dat = korpack::make_korval_dat(data);
    std::ofstream output(dat_path, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(dat.data()), static_cast<std::streamsize>(dat.size()));
    output.close();
    if (!output) return fail("cannot write", dat_path);
    return 0;
}

int unpack(const std::string& dat_path, const std::string& output_path) {
    std::ifstream dat(dat_path, std::ios::binary);
    if (!dat) return fail(std::string("cannot open ") + std::strerror(errno), dat_path);
    std::ofstream output(output_path, std::ios::binary | std::ios::trunc);
    if (!output) return fail(std::string("cannot create ") + std::strerror(errno), output_path);
    const korpack::UnpackReport report = korpack::unpack_dat(dat, [&](std::span<const std::uint8_t> bytes) {
        output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    });
    output.close();
    if (!output) return fail("cannot write", output_path);
    if (report.outcome != korpack::UnpackOutcome::DONE)
        return fail(korpack::describe(report.outcome), dat_path);
    return 0;
}

int info(const std::string& dat_path) {
    std::ifstream dat(dat_path, std::ios::binary);
    if (!dat) return fail(std::string("cannot open ") + std::strerror(errno), dat_path);
    const korpack::UnpackReport r = korpack::unpack_dat(dat, [](std::span<const std::uint8_t>) {});
    if (r.outcome == korpack::UnpackOutcome::SHORT_HEADER)
        return fail(korpack::describe(r.outcome), dat_path);
    std::cout << "W: " << r.locator << "\n"
              << "P: " << r.stream_offset << "\n"
              << "stream length: " << r.stream_bytes << " bytes" << (r.end_code ? "" : " (no end code)")
              << "\n"
              << "blocks: " << r.blocks << "\n"
              << "definitions: " << r.definitions << "\n"
              << "unpacked: " << r.output_bytes << " bytes\n";
    char ratio[64];
    if (r.output_bytes > 0) {
        std::snprintf(ratio, sizeof ratio, "%.2f%% of the unpacked size (%.2f:1)",
                      100.0 * static_cast<double>(r.stream_bytes) / static_cast<double>(r.output_bytes),
                      static_cast<double>(r.output_bytes) / static_cast<double>(r.stream_bytes));
    } else {
        std::snprintf(ratio, sizeof ratio, "none (nothing unpacked)");
    }
    std::cout << "ratio: " << ratio << "\n";
    if (r.outcome != korpack::UnpackOutcome::DONE) return fail(korpack::describe(r.outcome), dat_path);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "pack") return pack(args[1], args[2]);
    if (args.size() == 3 && args[0] == "unpack") return unpack(args[1], args[2]);
    if (args.size() == 2 && args[0] == "info") return info(args[1]);
    return usage();
}
