// korpack: makes, unpacks and describes KORVAL.DAT.
//   korpack pack INPUT KORVAL.DAT
//   korpack unpack KORVAL.DAT OUTPUT
//   korpack info KORVAL.DAT
//   korpack test KORVAL.DAT
// Every failure is one line on standard error and status 1, and leaves
// the output as it was: it is written beside and renamed into place.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "dos/host/platform/process.h"
#include "dos/host/platform/stream.h"
#include "dos/host/platform/utf8_path.h"
#include "tools/exit_status.h"
#include "tools/korpack/dat_info.h"
#include "tools/korpack/dat_test.h"
#include "tools/korpack/dat_unpacker.h"
#include "tools/korpack/expanded_length.h"
#include "tools/korpack/korval_dat.h"
#include "tools/korpack/stream_packer.h"
#include "tools/output/output_file.h"
#include "tools/output/window_writer.h"
#include "tools/progress/progress_meter.h"
#include "tools/system/system_calls.h"
#include "version_text.h"

namespace {

// A path from the command line, which is UTF-8.
std::filesystem::path host_path(const std::string& text) { return dos::host::platform::path_from_utf8(text); }

using tools::EXIT_DONE;
using tools::EXIT_FAILED;
using tools::EXIT_USAGE;

constexpr const char* USAGE =
    "usage: korpack pack INPUT KORVAL.DAT\n"
    "       korpack unpack KORVAL.DAT OUTPUT\n"
    "       korpack info KORVAL.DAT\n"
    "       korpack test KORVAL.DAT\n";

int usage(const std::string& problem = {}) {
    if (!problem.empty()) std::cerr << "korpack: " << problem << "\n";
    std::cerr << USAGE;
    return EXIT_USAGE;
}

int help() {
    std::cout << USAGE
              << "\n"
                 "Packs INPUT into KORVAL.DAT, the installer's packed stream behind its\n"
                 "header; unpacks one with the installer's decoder; or describes one (header,\n"
                 "blocks, unpacked size, ratio). See korpack(1).\n"
                 "\n"
                 "  --help     show this text\n"
                 "  --version  show the kit's version and licence\n"
                 "  --         end the options: a name after it may begin with --\n";
    return EXIT_DONE;
}

int fail(const std::string& message) {
    std::cerr << "korpack: " << message << "\n";
    return EXIT_FAILED;
}

// "cannot open PATH: REASON", the reason from an errno value.
int cannot(const char* what, const std::string& path, int error) {
    return fail(std::string("cannot ") + what + " " + path + ": " +
                (error != 0 ? std::strerror(error) : "input/output error"));
}

// A directory opens as a stream and fails only when read, so the input is
// looked at first. Returns 0 or the exit status of the failure reported.
int open_input(const std::string& path, std::ifstream& in) {
    int error = 0;
    const std::optional<kt_system::Facts> st = kt_system::facts(host_path(path), true, &error);
    if (!st) return cannot("open", path, error);
    if (st->type == kt_system::Type::FOLDER) return cannot("open", path, EISDIR);
    errno = 0;
    in.open(host_path(path), std::ios::binary);
    if (!in) return cannot("open", path, errno);
    return 0;
}

// Whether output is the file at input, by whatever path or link it is
// reached: creating it would cut the input before it is read.
bool same_file(const std::string& input, const std::string& output) {
    const std::optional<kt_system::Facts> a = kt_system::facts(host_path(input), true);
    const std::optional<kt_system::Facts> b = kt_system::facts(host_path(output), true);
    return a && b && a->device == b->device && a->inode == b->inode;
}

int refuse_same(const std::string& input, const std::string& output) {
    return fail("cannot create " + output + ": it is the input file " + input);
}

int pack(const std::string& input_path, const std::string& dat_path) {
    std::ifstream input;
    if (const int status = open_input(input_path, input)) return status;
    if (same_file(input_path, dat_path)) return refuse_same(input_path, dat_path);
    kt_output::OutputFile output(host_path(dat_path));
    if (const int error = output.create()) return cannot("create", dat_path, error);
    // The header, then the stream as it is packed: memory stays the same
    // whatever the size of the input. The first write that fails (a full
    // disk) stops the reading, and commit() reports that failure's errno.
    bool written = output.write(korpack::wrap_stream({}));
    int read_error = 0;
    std::error_code no_size;  // a pipe: no total, no indicator
    const std::uintmax_t input_size = std::filesystem::file_size(host_path(input_path), no_size);
    progress::Meter meter("korpack: packing", no_size ? 0 : input_size);
    korpack::PackOptions options;
    options.progress = [&](std::uint64_t done) { meter.update(done); };
    korpack::pack_stream(
        [&](std::span<std::uint8_t> into) -> std::size_t {
            if (!written || !input.good()) return 0;
            errno = 0;
            input.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
            if (input.bad()) read_error = errno;
            return static_cast<std::size_t>(input.gcount());
        },
        [&](std::span<const std::uint8_t> bytes) { written = written && output.write(bytes); }, options);
    meter.finish();
    // A stream of part of the input is no KORVAL.DAT: the output is left
    // as it was.
    if (input.bad()) return cannot("read", input_path, read_error);
    if (const int error = output.commit()) return cannot("write", dat_path, error);
    return EXIT_DONE;
}

// A read that failed, and a stream that a pipe cannot go back to, are the
// input's trouble and "cannot read" it; anything else is bad data.
int unpack_failure(const std::string& dat_path, const korpack::UnpackReport& report) {
    if (report.outcome == korpack::UnpackOutcome::READ_FAILED)
        return cannot("read", dat_path, report.read_error);
    if (report.outcome == korpack::UnpackOutcome::NEEDS_SEEK)
        return fail("cannot read " + dat_path + ": " + korpack::describe(report.outcome));
    return fail("bad packed data in " + dat_path + ": " + korpack::describe(report.outcome));
}

// Damaged data gives no output: what the name held stays.
int unpack(const std::string& dat_path, const std::string& output_path) {
    std::ifstream dat;
    if (const int status = open_input(dat_path, dat)) return status;
    if (same_file(dat_path, output_path)) return refuse_same(dat_path, output_path);
    kt_output::OutputFile output(host_path(output_path));
    if (const int error = output.create()) return cannot("create", output_path, error);
    std::error_code no_size;  // a pipe: no total, no indicator
    const std::uintmax_t dat_size = std::filesystem::file_size(host_path(dat_path), no_size);
    progress::Meter meter("korpack: unpacking", no_size ? 0 : dat_size);
    // The window writer writes one window while the decoder fills the
    // next; a failed write is kept and reported by commit.
    kt_output::WindowWriter writer(output, korpack::UNPACK_WINDOW_SIZE);
    const korpack::UnpackReport report = korpack::unpack_dat(
        dat, writer.first_window(),
        [&](std::span<const std::uint8_t> bytes) { return writer.hand_over(bytes); },
        [&](std::uint64_t read) { meter.update(read); });
    writer.finish();
    meter.finish();
    if (report.outcome != korpack::UnpackOutcome::DONE) return unpack_failure(dat_path, report);
    if (const int error = output.commit()) return cannot("write", output_path, error);
    return EXIT_DONE;
}

int info(const std::string& dat_path) {
    std::ifstream dat;
    if (const int status = open_input(dat_path, dat)) return status;
    const korpack::UnpackReport r = korpack::measure_dat(dat);
    if (r.outcome == korpack::UnpackOutcome::READ_FAILED ||
        r.outcome == korpack::UnpackOutcome::SHORT_HEADER || r.outcome == korpack::UnpackOutcome::NEEDS_SEEK)
        return unpack_failure(dat_path, r);
    const bool beyond = r.output_bytes == korpack::ExpandedLength::MOST_OUTPUT;
    std::cout << "locator word: " << r.locator << "\n"
              << "stream offset: " << r.stream_offset << "\n"
              << "stream length: " << r.stream_bytes << " bytes" << (r.end_code ? "" : " (no end code)")
              << "\n"
              << "blocks: " << r.blocks << "\n"
              << "definitions: " << r.definitions << "\n"
              << "unpacked: " << (beyond ? "at least " : "") << r.output_bytes << " bytes\n";
    char ratio[64];
    if (r.output_bytes > 0) {
        std::snprintf(ratio, sizeof ratio, "%.2f%% of the unpacked size (%.2f:1)",
                      100.0 * static_cast<double>(r.stream_bytes) / static_cast<double>(r.output_bytes),
                      static_cast<double>(r.output_bytes) / static_cast<double>(r.stream_bytes));
    } else {
        std::snprintf(ratio, sizeof ratio, "none (nothing unpacked)");
    }
    std::cout << "ratio: " << ratio << "\n";
    if (r.outcome != korpack::UnpackOutcome::DONE) return unpack_failure(dat_path, r);
    return EXIT_DONE;
}

// Unpacks into nothing: OK with the unpacked size, or where the stream
// breaks, as an install would find it.
int test(const std::string& dat_path) {
    std::ifstream dat;
    if (const int status = open_input(dat_path, dat)) return status;
    const korpack::DatTest t = korpack::test_dat(dat);
    if (t.report.outcome == korpack::UnpackOutcome::READ_FAILED ||
        t.report.outcome == korpack::UnpackOutcome::NEEDS_SEEK)
        return unpack_failure(dat_path, t.report);
    if (!t.whole) {
        return fail("bad packed data in " + dat_path + " at offset " + std::to_string(t.damage_offset) +
                    ": " + t.problem);
    }
    std::cout << dat_path << ": OK, unpacks to " << t.report.output_bytes << " bytes\n";
    return EXIT_DONE;
}

// Options may stand anywhere before `--`, which ends them.
int run(const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--help") {
            return help();
        } else if (options && arg == "--version") {
            std::cout << "korpack" KT_VERSION_TEXT;
            return EXIT_DONE;
        } else if (options && arg.starts_with("--")) {
            return usage("unknown option " + arg);
        } else {
            operands.push_back(arg);
        }
    }
    const std::string command = operands.empty() ? "" : operands[0];
    if (operands.size() == 3 && command == "pack") return pack(operands[1], operands[2]);
    if (operands.size() == 3 && command == "unpack") return unpack(operands[1], operands[2]);
    if (operands.size() == 2 && command == "info") return info(operands[1]);
    if (operands.size() == 2 && command == "test") return test(operands[1]);
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    dos::host::platform::binary_standard_streams();
    try {
        return run(dos::host::platform::arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
