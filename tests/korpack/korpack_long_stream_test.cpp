// A stream longer than the 32 bits the installer's own counters hold:
// what korpack says of where it ends must still be the file's truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <istream>
#include <streambuf>

#include "tools/korpack/dat_test.h"

namespace korpack {
namespace {

// A KORVAL.DAT made as it is read, never held whole: the header, a block
// without pairs, long literal runs of 16,383 bytes to past `size`, the end
// code and then `after` bytes more. Reads only; it cannot seek.
class LongDat final : public std::streambuf {
  public:
    LongDat(std::uint64_t size, std::uint64_t after) {
        runs_ = (size + RUN - 1) / RUN;
        end_code_at_ = HEAD + runs_ * UNIT;
        total_ = end_code_at_ + 1 + after;
        head_[8] = static_cast<char>(STREAM);
        unit_.fill('x');
        unit_[0] = static_cast<char>(0x40 + (RUN >> 8));
        unit_[1] = static_cast<char>(RUN & 0xFF);
    }
    [[nodiscard]] std::uint64_t end_code_at() const { return end_code_at_; }
    [[nodiscard]] std::uint64_t runs_bytes() const { return runs_ * RUN; }

  protected:
    // Each piece served from where it lies: the header, one run, the tail.
    int_type underflow() override {
        if (at_ >= total_) return traits_type::eof();
        const char* from = tail_.data();
        std::uint64_t n = std::min<std::uint64_t>(tail_.size(), total_ - at_);
        if (at_ < HEAD) {
            from = head_.data() + at_;
            n = HEAD - at_;
        } else if (at_ < end_code_at_) {
            const std::uint64_t in_unit = (at_ - HEAD) % UNIT;
            from = unit_.data() + in_unit;
            n = UNIT - in_unit;
        }
        at_ += n;
        char* bytes = const_cast<char*>(from);  // only ever read
        setg(bytes, bytes, bytes + n);
        return traits_type::to_int_type(*bytes);
    }

  private:
    static constexpr std::uint64_t STREAM = 12;
    static constexpr std::uint64_t HEAD = STREAM + 2;  // N = 0 and its unused escape
    static constexpr std::uint64_t RUN = 16383;
    static constexpr std::uint64_t UNIT = 2 + RUN;

    std::array<char, HEAD> head_{};
    std::array<char, UNIT> unit_{};
    std::array<char, 4096> tail_{};  // the end code, then zeros
    std::uint64_t runs_ = 0;
    std::uint64_t at_ = 0;
    std::uint64_t end_code_at_ = 0;
    std::uint64_t total_ = 0;
};

TEST(KorpackLongStream, TestFindsTheEndCodeAndWhatLiesBehindItPast4GiB) {
    const std::uint64_t size = (std::uint64_t{1} << 32) + 100000;
    for (const std::uint64_t after : {0, 5}) {
        LongDat file(size, after);
        std::istream dat(&file);
        const DatTest t = test_dat(dat);
        EXPECT_EQ(t.report.outcome, UnpackOutcome::DONE) << after;
        EXPECT_EQ(t.report.output_bytes, file.runs_bytes()) << after;
        EXPECT_EQ(t.report.stream_bytes, file.end_code_at() + 1 - 12) << after;
        EXPECT_EQ(t.file_size, file.end_code_at() + 1 + after) << after;
        EXPECT_EQ(t.whole, after == 0) << after;
        if (after != 0) {
            EXPECT_EQ(t.damage_offset, file.end_code_at()) << after;
            EXPECT_EQ(t.problem, "an end code there leaves the 5 bytes after it unread");
        }
    }
}

}  // namespace
}  // namespace korpack
