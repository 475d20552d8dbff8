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
    std::size_t min_repeat = 0;  // the threshold that won
};

Choice code_stretch(std::span<const std::uint8_t> stretch, bool last,
                    std::span<const std::size_t> min_repeats, PairScratch& scratch) {
    Choice c;
    std::vector<std::uint8_t> commands;
    // Thresholds from `from` to `to` run-code the stretch alike: it has no
    // run of a length between them.
    std::vector<std::pair<std::size_t, std::size_t>> alike;
    const auto try_threshold = [&](std::size_t min_repeat) {
        for (const auto& [from, to] : alike) {
            if (from <= min_repeat && min_repeat <= to) return;
        }
        commands.clear();
        const std::size_t shortest = encode_runs(stretch, min_repeat, commands);
        alike.emplace_back(min_repeat, shortest);
        commands.push_back(last ? END_OF_STREAM : NEW_BLOCK);
        CodedBlock block = code_block(commands, scratch);
        if (c.blocks.empty() || block.bytes.size() < c.size) {
            c.size = block.bytes.size();
            c.blocks.assign(1, std::move(block));
            c.min_repeat = min_repeat;
        }
    };
    for (std::size_t min_repeat : min_repeats) try_threshold(min_repeat);
    if (c.blocks.empty()) try_threshold(SIZE_MAX);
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

// A stretch whose parts, coded as blocks of their own, came out larger
// than it by more than this share is not split any further.
constexpr double PRUNE = 0.02;

// One stretch of a window, coded as one block, and its parts.
struct Node {
    std::size_t start = 0;
    std::size_t length = 0;
    bool split = false;          // its parts are coded too
    std::size_t min_repeat = 0;  // the only threshold tried, 0: all
    std::size_t first_part = 0;
    std::size_t parts = 0;
    Choice whole;
};

Node stretch_node(std::size_t start, std::size_t length, bool split) {
    Node node;
    node.start = start;
    node.length = length;
    node.split = split;
    return node;
}

// Top down over one window: each stretch of the largest size is coded as
// one block, then cut into size_step parts coded the same way, and so on
// down to the smallest size; bottom up again, a stretch keeps its parts as
// they were chosen where they are smaller than it. Where the parts lose
// clearly (text, which packs best in large blocks) the smaller sizes are
// not tried. Windows hold whole stretches of the largest size, so the
// result does not depend on where they are cut.
std::vector<Choice> choose_blocks(std::span<const std::uint8_t> data, bool last, const PackOptions& options,
                                  std::size_t largest, Coders& coders) {
    const std::size_t unit = std::max<std::size_t>(options.min_block_size, 1);
    const std::size_t step = std::max<std::size_t>(options.size_step, 2);
    const auto code = [&](const Node& node, PairScratch& scratch) {
        const bool ends = last && node.start + node.length >= data.size();
        // The parts of a stretch try the threshold that won for it, and the
        // highest, which leaves short runs to the pairs.
        const std::size_t inherited[2] = {
            node.min_repeat, options.min_repeats.empty() ? node.min_repeat : options.min_repeats.back()};
        const std::span<const std::size_t> tried =
            node.min_repeat != 0 ? std::span<const std::size_t>(inherited) : options.min_repeats;
        return code_stretch(data.subspan(node.start, node.length), ends, tried, scratch);
    };

    std::vector<std::vector<Node>> levels(1);
    for (std::size_t start = 0; start < data.size() || levels[0].empty(); start += largest) {
        levels[0].push_back(stretch_node(start, std::min(largest, data.size() - start), true));
    }
    for (std::size_t size = largest;; size /= step) {
        std::vector<Node>& level = levels.back();
        std::vector<Choice> coded = coders.code_all(
            level.size(), [&](std::size_t i, PairScratch& scratch) { return code(level[i], scratch); });
        for (std::size_t i = 0; i < level.size(); ++i) level[i].whole = std::move(coded[i]);
        if (levels.size() > 1) {
            // Parts that lose clearly are not cut up again.
            for (Node& parent : levels[levels.size() - 2]) {
                if (parent.parts == 0) continue;
                std::size_t sum = 0;
                for (std::size_t k = 0; k < parent.parts; ++k) sum += level[parent.first_part + k].whole.size;
                const bool close =
                    static_cast<double>(sum) < static_cast<double>(parent.whole.size) * (1 + PRUNE);
                for (std::size_t k = 0; k < parent.parts; ++k) level[parent.first_part + k].split = close;
            }
        }
        if (size / step < unit) break;
        std::vector<Node> next;
        for (Node& node : level) {
            if (!node.split || node.length <= size / step) continue;
            node.first_part = next.size();
            for (std::size_t at = 0; at < node.length; at += size / step) {
                next.push_back(stretch_node(node.start + at, std::min(size / step, node.length - at), false));
                next.back().min_repeat = node.whole.min_repeat;
            }
            node.parts = next.size() - node.first_part;
        }
        if (next.empty()) break;
        levels.push_back(std::move(next));
    }

    for (std::size_t d = levels.size(); d-- > 1;) {
        for (Node& parent : levels[d - 1]) {
            if (parent.parts == 0) continue;
            std::size_t sum = 0;
            for (std::size_t k = 0; k < parent.parts; ++k) sum += levels[d][parent.first_part + k].whole.size;
            if (sum >= parent.whole.size) continue;
            Choice parts;
            for (std::size_t k = 0; k < parent.parts; ++k) {
                Choice& part = levels[d][parent.first_part + k].whole;
                parts.size += part.size;
                for (CodedBlock& b : part.blocks) parts.blocks.push_back(std::move(b));
            }
            parent.whole = std::move(parts);
        }
    }
    std::vector<Choice> chosen;
    for (Node& node : levels[0]) chosen.push_back(std::move(node.whole));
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
    std::uint64_t packed = 0;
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
        const std::vector<Choice> chosen = choose_blocks(std::span<const std::uint8_t>(window).first(filled),
                                                         last, options, largest, coders);
        out.clear();
        for (const Choice& c : chosen) {
            for (const CodedBlock& b : c.blocks) {
                out.insert(out.end(), b.bytes.begin(), b.bytes.end());
                ++stats.blocks;
                stats.definitions += b.definitions;
            }
        }
        write(out);
        packed += filled;
        if (options.progress) options.progress(packed);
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
