#include "tools/korpack/stream_packer.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "tools/korpack/pair_coder.h"
#include "tools/korpack/run_coder.h"

namespace korpack {

namespace {

// The blocks chosen for one stretch of the data and their packed size.
struct Choice {
    std::vector<CodedBlock> blocks;
    std::size_t size = 0;
};

Choice code_stretch(std::span<const std::uint8_t> stretch, bool last, std::size_t min_repeat,
                    PairScratch& scratch) {
    std::vector<std::uint8_t> commands;
    encode_runs(stretch, min_repeat, commands);
    commands.push_back(last ? END_OF_STREAM : NEW_BLOCK);
    Choice c;
    c.blocks.push_back(code_block(commands, scratch));
    c.size = c.blocks.back().bytes.size();
    return c;
}

// Runs code(i) for i below count on a few threads, each with counters of
// its own; results by index.
std::vector<Choice> code_all(std::size_t count,
                             const std::function<Choice(std::size_t, PairScratch&)>& code) {
    std::vector<Choice> results(count);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        PairScratch scratch;
        for (std::size_t i = next++; i < count; i = next++) results[i] = code(i, scratch);
    };
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return results;
}

}  // namespace

// Bottom up: every stretch of the smallest size is coded as one block;
// then each pair of neighbouring stretches is coded as one block of twice
// the size, kept when that is smaller than the two as they were chosen.
std::vector<std::uint8_t> pack_stream(std::span<const std::uint8_t> data, const PackOptions& options,
                                      PackStats* stats) {
    const std::size_t unit = std::max<std::size_t>(options.min_block_size, 1);
    const std::size_t units = std::max<std::size_t>((data.size() + unit - 1) / unit, 1);
    const auto stretch = [&](std::size_t first, std::size_t count) {
        const std::size_t start = std::min(first * unit, data.size());
        return data.subspan(start, std::min(count * unit, data.size() - start));
    };
    const auto is_last = [&](std::size_t first, std::size_t count) { return first + count >= units; };

    std::vector<Choice> chosen = code_all(units, [&](std::size_t u, PairScratch& scratch) {
        return code_stretch(stretch(u, 1), is_last(u, 1), options.min_repeat, scratch);
    });

    for (std::size_t span_units = 2; span_units * unit <= options.max_block_size && chosen.size() > 1;
         span_units *= 2) {
        std::vector<Choice> wholes = code_all(chosen.size() / 2, [&](std::size_t n, PairScratch& scratch) {
            const std::size_t first = n * span_units;
            return code_stretch(stretch(first, span_units), is_last(first, span_units), options.min_repeat,
                                scratch);
        });
        std::vector<Choice> merged;
        for (std::size_t n = 0; n < chosen.size(); n += 2) {
            if (n + 1 == chosen.size()) {
                merged.push_back(std::move(chosen[n]));
                continue;
            }
            Choice& whole = wholes[n / 2];
            if (whole.size < chosen[n].size + chosen[n + 1].size) {
                merged.push_back(std::move(whole));
            } else {
                Choice parts = std::move(chosen[n]);
                parts.size += chosen[n + 1].size;
                for (CodedBlock& b : chosen[n + 1].blocks) parts.blocks.push_back(std::move(b));
                merged.push_back(std::move(parts));
            }
        }
        chosen = std::move(merged);
    }

    std::vector<std::uint8_t> stream;
    PackStats counted;
    for (const Choice& c : chosen) {
        for (const CodedBlock& b : c.blocks) {
            stream.insert(stream.end(), b.bytes.begin(), b.bytes.end());
            ++counted.blocks;
            counted.definitions += b.definitions;
        }
    }
    if (stats != nullptr) *stats = counted;
    return stream;
}

}  // namespace korpack
