#include "tools/korpack/dat_stream_input.h"

#include <array>
#include <cerrno>
#include <span>

namespace korpack {

namespace {

// Whatever was read meanwhile is counted; a failure keeps its errno.
int error_now() { return errno != 0 ? errno : EIO; }

}  // namespace

std::uint16_t DatStreamInput::read(unpack::Buffer into) {
    if (!dat_.good()) return 0;
    const std::span<std::uint8_t> bytes = into.host_bytes();
    errno = 0;
    dat_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (dat_.bad()) {
        read_error_ = error_now();
        return 0;
    }
    position_ += static_cast<std::uint64_t>(dat_.gcount());
    if (progress_) progress_(position_);
    return static_cast<std::uint16_t>(dat_.gcount());
}

void DatStreamInput::seek(std::uint32_t position) {
    if (dat_.bad()) return;
    dat_.clear();
    if (dat_.seekg(position)) {
        position_ = position;
        return;
    }
    dat_.clear();
    if (position < position_) {
        went_back_ = true;
        dat_.setstate(std::ios::eofbit);
        return;
    }
    skip(position - position_);
}

void DatStreamInput::skip(std::uint64_t count) {
    std::array<char, DAT_CHUNK_SIZE> scrap;
    while (count > 0 && dat_.good()) {
        errno = 0;
        dat_.read(scrap.data(), static_cast<std::streamsize>(count < scrap.size() ? count : scrap.size()));
        if (dat_.bad()) {
            read_error_ = error_now();
            return;
        }
        position_ += static_cast<std::uint64_t>(dat_.gcount());
        count -= static_cast<std::uint64_t>(dat_.gcount());
    }
}

std::optional<std::uint64_t> DatStreamInput::size_to_end() {
    if (failed()) return std::nullopt;
    dat_.clear();
    if (dat_.seekg(0, std::ios::end)) {
        const std::streamoff end = dat_.tellg();
        if (end >= 0) return static_cast<std::uint64_t>(end);
    }
    dat_.clear();
    skip(UINT64_MAX);
    if (failed()) return std::nullopt;
    return position_;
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
    report.outcome = input.failed()      ? UnpackOutcome::READ_FAILED
                     : input.went_back() ? UnpackOutcome::NEEDS_SEEK
                                         : UnpackOutcome::CUT_SHORT;
    report.read_error = input.read_error();
}

std::uint64_t stream_bytes_taken(const DatStreamInput& input, std::uint32_t stream_offset,
                                 std::uint32_t counted) {
    if (input.went_back() || input.position() <= stream_offset) return counted;
    const std::uint64_t read = input.position() - stream_offset;
    return read - static_cast<std::uint32_t>(static_cast<std::uint32_t>(read) - counted);
}

}  // namespace korpack
