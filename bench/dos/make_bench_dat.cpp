// The KORVAL.DAT files of the DOS benchmark that korpack does not make:
//   make_bench_dat stored DATA KORVAL.DAT   DATA in stored blocks (no pairs:
//                                           long literal runs of 16,383 bytes)
//   make_bench_dat empty BYTES KORVAL.DAT   a file of BYTES bytes whose stream
//                                           unpacks to nothing
// The empty one is the baseline of a run: the installer copies as many
// bytes as for the real one and then unpacks nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t HEADER_SIZE = 12;  // W = 0, so the stream offset is the 32-bit field at 8
constexpr std::size_t LONGEST_LITERAL = 16383;
constexpr std::uint8_t END = 0x00;
constexpr std::uint8_t LONG_LITERAL = 0x40;

std::vector<std::uint8_t> header(std::uint32_t stream_offset) {
    std::vector<std::uint8_t> dat(HEADER_SIZE, 0);
    for (int i = 0; i < 4; ++i) dat[8 + i] = static_cast<std::uint8_t>(stream_offset >> (8 * i));
    return dat;
}

std::vector<std::uint8_t> stored(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> dat = header(HEADER_SIZE);
    // One block without definitions (N = 0, escape unused): every raw byte
    // goes to the run layer as it is.
    dat.push_back(0);
    dat.push_back(0);
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t n = std::min(LONGEST_LITERAL, data.size() - at);
        dat.push_back(static_cast<std::uint8_t>(LONG_LITERAL + (n >> 8)));
        dat.push_back(static_cast<std::uint8_t>(n & 0xFF));
        dat.insert(dat.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    dat.push_back(END);
    return dat;
}

std::vector<std::uint8_t> empty(std::size_t size) {
    const std::vector<std::uint8_t> stream = {0, 0, END};
    if (size < HEADER_SIZE + stream.size()) size = HEADER_SIZE + stream.size();
    std::vector<std::uint8_t> dat = header(static_cast<std::uint32_t>(size - stream.size()));
    dat.resize(size - stream.size(), 0);
    dat.insert(dat.end(), stream.begin(), stream.end());
    return dat;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc != 4 || (mode != "stored" && mode != "empty")) {
        std::cerr << "usage: make_bench_dat stored DATA KORVAL.DAT | empty BYTES KORVAL.DAT\n";
        return 2;
    }
    std::vector<std::uint8_t> dat;
    if (mode == "stored") {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::cerr << "make_bench_dat: cannot read " << argv[2] << "\n";
            return 1;
        }
        dat = stored({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    } else {
        dat = empty(std::strtoull(argv[2], nullptr, 10));
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(dat.data()), static_cast<std::streamsize>(dat.size()));
    if (!out) {
        std::cerr << "make_bench_dat: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
