#include "tools/korpack/dat_stream_input.h"

#include <array>
#include <cerrno>
#include <span>

namespace korpack {

std::uint16_t DatStreamInput::read(unpack::Buffer into) {
    if (!dat_.good()) return 0;
    const std::span<std::uint8_t> bytes = into.host_bytes();
    errno = 0;
    dat_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (dat_.bad()) {
        read_error_ = errno != 0 ? errno : EIO;
        return 0;
    }
    position_ += static_cast<std::uint64_t>(dat_.gcount());
    if (progress_) progress_(position_);
    return static_cast<std::uint16_t>(dat_.gcount());
}

void DatStreamInput::seek(std::uint32_t position) {
    dat_.clear();
    dat_.seekg(position);
    position_ = position;
    if (!dat_) dat_.clear(std::ios::eofbit);
}

bool locate_dat_stream(DatStreamInput& input, UnpackReport& report) {
    std::array<std::uint8_t, unpack::HEADER_FIELD_SIZE> field{};
    unpack::StreamPosition where;
    const bool located = unpack::locate_packed_stream(input, field, where);
    report.locator = where.locator;
    report.stream_offset = where.offset;
    if (!located) {
        report.outcome = input.failed() ? UnpackOutcome::READ_FAILED : UnpackOutcome::SHORT_HEADER;
        report.read_error = input.read_error();
    }
    return located;
}

void note_early_end(const DatStreamInput& input, UnpackReport& report) {
    report.outcome = input.failed() ? UnpackOutcome::READ_FAILED : UnpackOutcome::CUT_SHORT;
    report.read_error = input.read_error();
}

}  // namespace korpack
