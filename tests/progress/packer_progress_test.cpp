// What the packer reports to a progress indicator while it works.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "tests/support/sample_data.h"
#include "tools/korpack/stream_packer.h"

namespace korpack {
namespace {

TEST(PackerProgress, CountsUpToTheDataSizeAndLeavesTheStreamAsItWas) {
    const sample_data::Bytes data = sample_data::text(300000);
    std::mutex guard;
    std::vector<std::uint64_t> told;
    PackOptions options;
    options.window_size = 65536;  // several windows, each told of
    options.progress = [&](std::uint64_t done) {
        const std::lock_guard lock(guard);
        told.push_back(done);
    };
    const std::vector<std::uint8_t> stream = pack_stream(data, options);
    EXPECT_EQ(stream, pack_stream(data));
    ASSERT_GT(told.size(), 2u);
    EXPECT_EQ(told.back(), data.size());
    for (std::uint64_t done : told) EXPECT_LE(done, data.size());
    // Well before the end it had told of part of the work, not all of it.
    EXPECT_LT(told[told.size() / 2], data.size());
}

}  // namespace
}  // namespace korpack
