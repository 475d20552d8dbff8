#include "tools/korpack/pair_coder.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <queue>
#include <utility>

namespace korpack {

namespace {

constexpr std::uint32_t NONE = UINT32_MAX;
// Symbols below 256 are literal bytes; 256 + k is the pair made in step k.
constexpr std::uint16_t FIRST_PAIR = 256;
constexpr std::uint16_t DELETED = 0xFFFF;
constexpr std::uint32_t SYMBOLS = FIRST_PAIR + MAX_DEFINITIONS;
constexpr std::uint32_t DEFINITION_SIZE = 3;
// A pair met fewer times than this saves nothing once defined.
constexpr std::uint32_t MIN_COUNT = DEFINITION_SIZE + 1;

struct Pair {
    std::uint16_t left;
    std::uint16_t right;
    std::uint32_t replaced;  // occurrences it took when it was made
};

}  // namespace

PairScratch::PairScratch()
    : head_(std::size_t{SYMBOLS} * SYMBOLS, NONE),
      count_(std::size_t{SYMBOLS} * SYMBOLS),
      grown_mark_(std::size_t{SYMBOLS} * SYMBOLS) {}

// Repeated most-frequent-pair replacement over a linked sequence, with a
// list of occurrences per pair so that each step costs only its own
// occurrences. Pairs are made with symbols of their own; which byte each
// pair's code gets is settled at the end, when it is known how often each
// byte is still left as a literal that would then need its escape.
class PairReplacer {
  public:
    PairReplacer(std::span<const std::uint8_t> commands, PairScratch& scratch);
    ~PairReplacer();
    PairReplacer(const PairReplacer&) = delete;
    PairReplacer& operator=(const PairReplacer&) = delete;
    void replace_pairs();
    CodedBlock emit();

  private:
    [[nodiscard]] static std::uint32_t key_of(std::uint16_t left, std::uint16_t right) {
        return std::uint32_t{left} * SYMBOLS + right;
    }
    void add_occurrence(std::uint32_t i);
    void remove_occurrence(std::uint32_t i);
    void queue_grown();
    bool pop_best(std::uint32_t& key, std::uint32_t& count);
    std::uint32_t replace(std::uint32_t key, std::uint16_t symbol);
    std::size_t pairs_worth_keeping(const std::vector<std::uint16_t>& body) const;
    void expand(std::uint16_t s, std::size_t kept, std::vector<std::uint16_t>& into) const;
    bool assign_codes(std::size_t kept, const std::array<std::uint32_t, 256>& literals,
                      std::vector<std::uint8_t>& codes, int& escape) const;

    std::vector<std::uint16_t> sym_;
    std::vector<std::uint32_t> next_;
    std::vector<std::uint32_t> prev_;
    std::vector<std::uint32_t> occ_next_;
    std::vector<std::uint32_t> occ_prev_;
    std::vector<std::uint32_t> occ_key_;
    std::vector<std::uint8_t> linked_;
    PairScratch& scratch_;
    std::vector<std::uint32_t>& head_;
    std::vector<std::uint32_t>& count_;
    std::vector<std::uint8_t>& grown_mark_;
    std::priority_queue<std::pair<std::uint32_t, std::uint32_t>> best_;
    std::vector<Pair> pairs_;
    std::vector<std::uint32_t> snapshot_;
    std::vector<std::uint32_t> grown_;
};

PairReplacer::PairReplacer(std::span<const std::uint8_t> commands, PairScratch& scratch)
    : sym_(commands.begin(), commands.end()),
      next_(commands.size()),
      prev_(commands.size()),
      occ_next_(commands.size(), NONE),
      occ_prev_(commands.size(), NONE),
      occ_key_(commands.size()),
      linked_(commands.size()),
      scratch_(scratch),
      head_(scratch.head_),
      count_(scratch.count_),
      grown_mark_(scratch.grown_mark_) {
    const auto n = static_cast<std::uint32_t>(commands.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        next_[i] = i + 1 < n ? i + 1 : NONE;
        prev_[i] = i > 0 ? i - 1 : NONE;
    }
    for (std::uint32_t i = 0; i < n; ++i) add_occurrence(i);
    queue_grown();
}

PairReplacer::~PairReplacer() {
    for (std::uint32_t key : scratch_.touched_) {
        head_[key] = NONE;
        count_[key] = 0;
    }
    scratch_.touched_.clear();
}

void PairReplacer::add_occurrence(std::uint32_t i) {
    const std::uint32_t j = next_[i];
    if (j == NONE) return;
    const std::uint32_t key = key_of(sym_[i], sym_[j]);
    if (head_[key] == NONE && count_[key] == 0) scratch_.touched_.push_back(key);
    occ_key_[i] = key;
    occ_prev_[i] = NONE;
    occ_next_[i] = head_[key];
    if (head_[key] != NONE) occ_prev_[head_[key]] = i;
    head_[key] = i;
    linked_[i] = 1;
    ++count_[key];
    if (!grown_mark_[key]) {
        grown_mark_[key] = 1;
        grown_.push_back(key);
    }
}

// Each pair whose count grew goes into the queue once, with its new count.
void PairReplacer::queue_grown() {
    for (std::uint32_t key : grown_) {
        grown_mark_[key] = 0;
        if (count_[key] >= MIN_COUNT) best_.emplace(count_[key], key);
    }
    grown_.clear();
}

void PairReplacer::remove_occurrence(std::uint32_t i) {
    if (!linked_[i]) return;
    const std::uint32_t key = occ_key_[i];
    if (occ_prev_[i] != NONE) {
        occ_next_[occ_prev_[i]] = occ_next_[i];
    } else {
        head_[key] = occ_next_[i];
    }
    if (occ_next_[i] != NONE) occ_prev_[occ_next_[i]] = occ_prev_[i];
    linked_[i] = 0;
    --count_[key];
}

// The queue holds a pair's count as of its last increase; an entry left
// behind by a decrease is put back with today's count.
bool PairReplacer::pop_best(std::uint32_t& key, std::uint32_t& count) {
    while (!best_.empty()) {
        const auto [c, k] = best_.top();
        best_.pop();
        if (c == count_[k]) {
            key = k;
            count = c;
            return true;
        }
        if (c > count_[k] && count_[k] >= MIN_COUNT) best_.emplace(count_[k], k);
    }
    return false;
}

std::uint32_t PairReplacer::replace(std::uint32_t key, std::uint16_t symbol) {
    const auto a = static_cast<std::uint16_t>(key / SYMBOLS);
    const auto b = static_cast<std::uint16_t>(key % SYMBOLS);
    snapshot_.clear();
    for (std::uint32_t i = head_[key]; i != NONE; i = occ_next_[i]) snapshot_.push_back(i);
    std::uint32_t replaced = 0;
    for (std::uint32_t i : snapshot_) {
        // Occurrences overlap in runs such as "aaa"; one taken kills the next.
        if (sym_[i] != a) continue;
        const std::uint32_t j = next_[i];
        if (j == NONE || sym_[j] != b) continue;
        const std::uint32_t p = prev_[i];
        const std::uint32_t q = next_[j];
        if (p != NONE) remove_occurrence(p);
        remove_occurrence(i);
        remove_occurrence(j);
        sym_[i] = symbol;
        sym_[j] = DELETED;
        next_[i] = q;
        if (q != NONE) prev_[q] = i;
        if (p != NONE) add_occurrence(p);
        add_occurrence(i);
        ++replaced;
    }
    queue_grown();
    return replaced;
}

void PairReplacer::replace_pairs() {
    std::uint32_t key = 0;
    std::uint32_t count = 0;
    while (pairs_.size() < MAX_DEFINITIONS && pop_best(key, count) && count >= MIN_COUNT) {
        const auto symbol = static_cast<std::uint16_t>(FIRST_PAIR + pairs_.size());
        const std::uint32_t replaced = replace(key, symbol);
        pairs_.push_back(Pair{static_cast<std::uint16_t>(key / SYMBOLS),
                              static_cast<std::uint16_t>(key % SYMBOLS), replaced});
    }
}

// Pair k saved replaced - 1 bytes of body and costs a definition; the
// codes cost the escapes of the literals still standing for their bytes.
// Judged with today's literal counts, the best number of pairs to keep.
std::size_t PairReplacer::pairs_worth_keeping(const std::vector<std::uint16_t>& body) const {
    std::array<std::uint32_t, 256> literals{};
    for (std::uint16_t s : body) {
        if (s < FIRST_PAIR) ++literals[s];
    }
    std::sort(literals.begin(), literals.end());
    long long best_saving = 0;
    std::size_t best = 0;
    long long saving = -static_cast<long long>(literals[0]);  // the escape byte's own
    for (std::size_t k = 0; k < pairs_.size(); ++k) {
        saving += static_cast<long long>(pairs_[k].replaced) - 1 - DEFINITION_SIZE;
        saving -= literals[k + 1];
        if (saving > best_saving) {
            best_saving = saving;
            best = k + 1;
        }
    }
    return best;
}

void PairReplacer::expand(std::uint16_t s, std::size_t kept, std::vector<std::uint16_t>& into) const {
    if (s < FIRST_PAIR + kept) {
        into.push_back(s);
        return;
    }
    const Pair& p = pairs_[s - FIRST_PAIR];
    expand(p.left, kept, into);
    expand(p.right, kept, into);
}

// Codes for pairs 0 to kept - 1, cheapest bytes first. A byte that is the
// literal half of pair k may only become the code of pair k or a later
// one, when the definitions that name it as a literal are already made.
bool PairReplacer::assign_codes(std::size_t kept, const std::array<std::uint32_t, 256>& literals,
                                std::vector<std::uint8_t>& codes, int& escape) const {
    std::array<std::size_t, 256> earliest{};
    for (std::size_t k = 0; k < kept; ++k) {
        for (std::uint16_t half : {pairs_[k].left, pairs_[k].right}) {
            if (half < FIRST_PAIR) earliest[half] = k;
        }
    }
    std::array<int, 256> by_cost{};
    std::iota(by_cost.begin(), by_cost.end(), 0);
    std::stable_sort(by_cost.begin(), by_cost.end(), [&](int a, int b) { return literals[a] < literals[b]; });
    // Chosen bytes, latest-allowed first: the i-th goes to pair kept - 1 - i.
    std::vector<int> chosen;
    escape = -1;
    for (int v : by_cost) {
        if (chosen.size() == kept) {
            if (escape < 0) escape = v;
            continue;
        }
        std::vector<int> trial = chosen;
        trial.insert(std::upper_bound(trial.begin(), trial.end(), v,
                                      [&](int a, int b) { return earliest[a] > earliest[b]; }),
                     v);
        bool fits = true;
        for (std::size_t i = 0; i < trial.size(); ++i) fits = fits && earliest[trial[i]] <= kept - 1 - i;
        if (fits) {
            chosen = std::move(trial);
        } else if (escape < 0) {
            escape = v;
        }
    }
    if (chosen.size() < kept || escape < 0) return false;
    codes.assign(kept, 0);
    for (std::size_t i = 0; i < kept; ++i) codes[kept - 1 - i] = static_cast<std::uint8_t>(chosen[i]);
    return true;
}

CodedBlock PairReplacer::emit() {
    std::vector<std::uint16_t> body;
    for (std::uint32_t i = sym_.empty() ? NONE : 0; i != NONE; i = next_[i]) body.push_back(sym_[i]);
    std::size_t kept = pairs_worth_keeping(body);
    std::vector<std::uint8_t> codes;
    std::array<std::uint32_t, 256> literals{};
    int escape = -1;
    std::vector<std::uint16_t> kept_body;
    for (;;) {
        kept_body.clear();
        for (std::uint16_t s : body) expand(s, kept, kept_body);
        literals.fill(0);
        for (std::uint16_t s : kept_body) {
            if (s < FIRST_PAIR) ++literals[s];
        }
        if (kept == 0 || assign_codes(kept, literals, codes, escape)) break;
        --kept;
    }
    CodedBlock block;
    block.definitions = kept;
    if (kept == 0) return block;
    std::array<bool, 256> is_code{};
    for (std::uint8_t c : codes) is_code[c] = true;
    const auto code_of = [&](std::uint16_t s) {
        return s < FIRST_PAIR ? static_cast<std::uint8_t>(s) : codes[s - FIRST_PAIR];
    };
    std::vector<std::uint8_t>& out = block.bytes;
    out.push_back(static_cast<std::uint8_t>(kept));
    out.push_back(static_cast<std::uint8_t>(escape));
    for (std::size_t k = 0; k < kept; ++k)
        out.insert(out.end(), {codes[k], code_of(pairs_[k].left), code_of(pairs_[k].right)});
    for (std::uint16_t s : kept_body) {
        if (s < FIRST_PAIR && (is_code[s] || s == escape)) out.push_back(static_cast<std::uint8_t>(escape));
        out.push_back(code_of(s));
    }
    return block;
}

CodedBlock code_block(std::span<const std::uint8_t> commands, PairScratch& scratch) {
    CodedBlock plain;
    plain.bytes = {0, 0};
    plain.bytes.insert(plain.bytes.end(), commands.begin(), commands.end());
    if (commands.size() < 2 * MIN_COUNT) return plain;
    PairReplacer replacer(commands, scratch);
    replacer.replace_pairs();
    CodedBlock paired = replacer.emit();
    if (paired.definitions == 0 || paired.bytes.size() >= plain.bytes.size()) return plain;
    return paired;
}

}  // namespace korpack
