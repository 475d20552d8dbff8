#include "tools/korpack/stream_packer.h"

#include <algorithm>
#include <atomic>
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

// Threads and their pair counters, kept for the whole stream because the
// counters are large to set up.
class Coders {
  public:
    explicit Coders(std::size_t threads) : scratch_(threads) {}

    // Runs code(i) for i below count, results by index.
    template <typename Code>
    std::vector<Choice> code_all(std::size_t count, const Code& code) {
        std::vector<Choice> results(count);
        std::atomic<std::size_t> next{0};
        const auto work = [&](PairScratch& scratch) {
            for (std::size_t i = next++; i < count; i = next++) results[i] = code(i, scratch);
        };
        const std::size_t threads = std::min(scratch_.size(), count);
        std::vector<std::thread> pool;
        for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work, std::ref(scratch_[t]));
        work(scratch_[0]);
        for (std::thread& t : pool) t.join();
        return results;
    }

  private:
    std::vector<PairScratch> scratch_;
};

std::size_t thread_count(const PackOptions& options) {
    const std::size_t wanted =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(wanted, 1, MAX_THREADS);
}

// Bottom up over one window: every stretch of the smallest size is coded
// as one block; then each group of neighbouring stretches is coded as one
// block of the next size, kept when that is smaller than the group as it
// was chosen. Windows hold whole groups of the largest size, so the result
// does not depend on where they are cut.
std::vector<Choice> choose_blocks(std::span<const std::uint8_t> data, bool last, const PackOptions& options,
                                  Coders& coders) {
    const std::size_t unit = std::max<std::size_t>(options.min_block_size, 1);
    const std::size_t step = std::max<std::size_t>(options.size_step, 2);
    const std::size_t units = std::max<std::size_t>((data.size() + unit - 1) / unit, 1);
    const auto stretch = [&](std::size_t first, std::size_t count) {
        const std::size_t start = std::min(first * unit, data.size());
        return data.subspan(start, std::min(count * unit, data.size() - start));
    };
    const auto is_last = [&](std::size_t first, std::size_t count) { return last && first + count >= units; };

    std::vector<Choice> chosen = coders.code_all(units, [&](std::size_t u, PairScratch& scratch) {
        return code_stretch(stretch(u, 1), is_last(u, 1), options.min_repeat, scratch);
    });

    for (std::size_t group_units = step; group_units * unit <= options.max_block_size && chosen.size() > 1;
         group_units *= step) {
        const std::size_t groups = (chosen.size() + step - 1) / step;
        std::vector<Choice> wholes = coders.code_all(groups, [&](std::size_t g, PairScratch& scratch) {
            // A group of one stretch has nothing to be merged with.
            if (g * step + 1 == chosen.size()) return Choice{};
            const std::size_t first = g * group_units;
            return code_stretch(stretch(first, group_units), is_last(first, group_units), options.min_repeat,
                                scratch);
        });
        std::vector<Choice> merged;
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t from = g * step;
            const std::size_t to = std::min(from + step, chosen.size());
            std::size_t parts_size = 0;
            for (std::size_t n = from; n < to; ++n) parts_size += chosen[n].size;
            if (to - from > 1 && wholes[g].size < parts_size) {
                merged.push_back(std::move(wholes[g]));
                continue;
            }
            Choice parts = std::move(chosen[from]);
            for (std::size_t n = from + 1; n < to; ++n) {
                parts.size += chosen[n].size;
                for (CodedBlock& b : chosen[n].blocks) parts.blocks.push_back(std::move(b));
            }
            merged.push_back(std::move(parts));
        }
        chosen = std::move(merged);
    }
    return chosen;
}

}  // namespace

PackStats pack_stream(const ReadData& read, const WriteStream& write, const PackOptions& options) {
    // The largest group of stretches that is ever coded as one block.
    std::size_t largest = std::max<std::size_t>(options.min_block_size, 1);
    while (largest * std::max<std::size_t>(options.size_step, 2) <= options.max_block_size)
        largest *= std::max<std::size_t>(options.size_step, 2);
    const std::size_t window_size =
        std::max<std::size_t>((options.window_size + largest - 1) / largest, 1) * largest;
    Coders coders(thread_count(options));
    PackStats stats;
    std::vector<std::uint8_t> window(window_size);
    std::vector<std::uint8_t> ahead(1);
    bool have_ahead = false;
    bool last = false;
    std::vector<std::uint8_t> out;
    while (!last) {
        // Fill the window, then look one byte ahead to know whether it is
        // the last, which ends with the end code instead of a block break.
        std::size_t filled = 0;
        if (have_ahead) window[filled++] = ahead[0];
        while (filled < window_size) {
            const std::size_t n = read(std::span(window).subspan(filled));
            if (n == 0) break;
            filled += n;
        }
        have_ahead = filled == window_size && read(ahead) == 1;
        last = !have_ahead;
        const std::vector<Choice> chosen =
            choose_blocks(std::span<const std::uint8_t>(window).first(filled), last, options, coders);
        out.clear();
        for (const Choice& c : chosen) {
            for (const CodedBlock& b : c.blocks) {
                out.insert(out.end(), b.bytes.begin(), b.bytes.end());
                ++stats.blocks;
                stats.definitions += b.definitions;
            }
        }
        write(out);
    }
    return stats;
}

std::vector<std::uint8_t> pack_stream(std::span<const std::uint8_t> data, const PackOptions& options,
                                      PackStats* stats) {
    std::vector<std::uint8_t> stream;
    const PackStats counted = pack_stream(
        [&](std::span<std::uint8_t> into) {
            const std::size_t n = std::min(into.size(), data.size());
            std::copy_n(data.begin(), n, into.begin());
            data = data.subspan(n);
            return n;
        },
        [&](std::span<const std::uint8_t> bytes) { stream.insert(stream.end(), bytes.begin(), bytes.end()); },
        options);
    if (stats != nullptr) *stats = counted;
    return stream;
}

}  // namespace korpack
