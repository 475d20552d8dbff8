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
constexpr std::uint32_t GROWN = 0x80000000u;

// The slots are laid out for the cache: the byte pairs, which make up the
// whole sequence at the start, together (512 KiB); then, for each pair
// symbol, the pairs that a byte and it make, and those it begins, so that
// the pairs one step makes lie together.
constexpr std::uint32_t BYTE_PAIRS = 256 * 256;
constexpr std::uint32_t ENDING = BYTE_PAIRS;
constexpr std::uint32_t BEGINNING = ENDING + MAX_DEFINITIONS * 256;
constexpr std::uint32_t SLOTS = BEGINNING + MAX_DEFINITIONS * SYMBOLS;

std::uint32_t slot_of(std::uint32_t left, std::uint32_t right) {
    if (left >= FIRST_PAIR) return BEGINNING + (left - FIRST_PAIR) * SYMBOLS + right;
    if (right >= FIRST_PAIR) return ENDING + (right - FIRST_PAIR) * 256 + left;
    return left << 8 | right;
}

// A pair's name in the queue, which orders pairs of equal count by it.
std::uint32_t pair_id(std::uint32_t left, std::uint32_t right) { return left * SYMBOLS + right; }

std::uint32_t pair_id_of_slot(std::uint32_t slot) {
    if (slot >= BEGINNING) {
        const std::uint32_t k = slot - BEGINNING;
        return pair_id(FIRST_PAIR + k / SYMBOLS, k % SYMBOLS);
    }
    if (slot >= ENDING) {
        const std::uint32_t k = slot - ENDING;
        return pair_id(k % 256, FIRST_PAIR + k / 256);
    }
    return pair_id(slot >> 8, slot & 0xFF);
}

struct Pair {
    std::uint16_t left;
    std::uint16_t right;
    std::uint32_t replaced;  // occurrences it took when it was made
};

}  // namespace

PairScratch::PairScratch() : slots_(SLOTS, Slot{NONE, 0}) {}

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
    using Cell = PairScratch::Cell;
    using Slot = PairScratch::Slot;
    using Occurrence = PairScratch::Occurrence;
    inline void add_occurrence(std::uint32_t i, std::uint32_t s);
    // The cell's occurrence, of the pair in slot s, stands no more.
    void drop_occurrence(Cell& cell, std::uint32_t s) {
        --slots_[s].count;
        cell.occurrence = NONE;
    }
    void queue_grown();
    [[nodiscard]] std::uint32_t count_of(std::uint64_t id) const {
        const auto k = static_cast<std::uint32_t>(id);
        return slots_[slot_of(k / SYMBOLS, k % SYMBOLS)].count & ~GROWN;
    }
    bool pop_best(std::uint32_t& id, std::uint32_t& count);
    std::uint32_t replace(std::uint32_t id, std::uint16_t symbol);
    std::size_t pairs_worth_keeping(const std::vector<std::uint16_t>& body) const;
    void expand(std::uint16_t s, std::size_t kept, std::vector<std::uint16_t>& into) const;
    bool assign_codes(std::size_t kept, const std::array<std::uint32_t, 256>& literals,
                      std::vector<std::uint8_t>& codes, int& escape) const;

    std::vector<std::uint32_t>& touched_;
    Cell* cells_;
    Slot* slots_;
    Occurrence* occurrences_;
    std::uint32_t length_;
    std::uint32_t occurrence_count_ = 0;
    // Count and pair name in one number, so that the queue orders by count
    // and then by name.
    std::priority_queue<std::uint64_t> best_;
    std::vector<Pair> pairs_;
    std::vector<std::uint32_t> grown_;
};

PairReplacer::PairReplacer(std::span<const std::uint8_t> commands, PairScratch& scratch)
    : touched_(scratch.touched_), slots_(scratch.slots_.data()) {
    const auto n = static_cast<std::uint32_t>(commands.size());
    length_ = n;
    scratch.cells_.resize(n);
    cells_ = scratch.cells_.data();
    // The first pass makes n - 1 occurrences, each replacement at most two
    // and there are fewer replacements than cells.
    if (scratch.occurrences_.size() < std::size_t{n} * 3) scratch.occurrences_.resize(std::size_t{n} * 3);
    occurrences_ = scratch.occurrences_.data();
    if (n == 0) return;
    // Every pair is a byte pair to begin with, and occurrence i is cell
    // i's. The slots are met at random: each is fetched a little ahead of
    // its turn.
    constexpr std::uint32_t AHEAD = 16;
    const std::uint8_t* c = commands.data();
    const auto link = [&](std::uint32_t i) {
        const std::uint32_t s = std::uint32_t{c[i]} << 8 | c[i + 1];
        Slot& slot = slots_[s];
        if (slot.head == NONE) touched_.push_back(s);
        occurrences_[i] = Occurrence{i, slot.head};
        slot.head = i;
        ++slot.count;
        cells_[i] = Cell{i + 1, i - 1, i, c[i]};
    };
    std::uint32_t i = 0;
    for (; i + AHEAD + 1 < n; ++i) {
        __builtin_prefetch(&slots_[std::uint32_t{c[i + AHEAD]} << 8 | c[i + AHEAD + 1]]);
        link(i);
    }
    for (; i + 1 < n; ++i) link(i);
    cells_[0].prev = NONE;
    cells_[n - 1] = Cell{NONE, n > 1 ? n - 2 : NONE, NONE, c[n - 1]};
    occurrence_count_ = n - 1;
    for (std::uint32_t s : touched_) {
        if (slots_[s].count >= MIN_COUNT) best_.push(std::uint64_t{slots_[s].count} << 32 | pair_id_of_slot(s));
    }
}

PairReplacer::~PairReplacer() {
    for (std::uint32_t s : touched_) slots_[s] = Slot{NONE, 0};
    touched_.clear();
}

// Cell i now begins the pair in slot s.
inline __attribute__((always_inline)) void PairReplacer::add_occurrence(std::uint32_t i, std::uint32_t s) {
    Slot& slot = slots_[s];
    if (slot.head == NONE) touched_.push_back(s);
    const std::uint32_t o = occurrence_count_++;
    occurrences_[o] = Occurrence{i, slot.head};
    slot.head = o;
    cells_[i].occurrence = o;
    if (!(slot.count & GROWN)) grown_.push_back(s);
    slot.count = (slot.count + 1) | GROWN;
}

// Each pair whose count grew goes into the queue once, with its new count.
void PairReplacer::queue_grown() {
    for (std::uint32_t s : grown_) {
        Slot& slot = slots_[s];
        slot.count &= ~GROWN;
        if (slot.count >= MIN_COUNT) best_.push(std::uint64_t{slot.count} << 32 | pair_id_of_slot(s));
    }
    grown_.clear();
}

// The queue holds a pair's count as of its last increase; an entry left
// behind by a decrease is put back with today's count.
bool PairReplacer::pop_best(std::uint32_t& id, std::uint32_t& count) {
    while (!best_.empty()) {
        const std::uint64_t top = best_.top();
        best_.pop();
        const auto c = static_cast<std::uint32_t>(top >> 32);
        const std::uint32_t now = count_of(top);
        if (c == now) {
            id = static_cast<std::uint32_t>(top);
            count = c;
            return true;
        }
        if (c > now && now >= MIN_COUNT) best_.push(std::uint64_t{now} << 32 | static_cast<std::uint32_t>(top));
    }
    return false;
}

std::uint32_t PairReplacer::replace(std::uint32_t id, std::uint16_t symbol) {
    const auto a = static_cast<std::uint16_t>(id / SYMBOLS);
    const auto b = static_cast<std::uint16_t>(id % SYMBOLS);
    const std::uint32_t ab = slot_of(a, b);
    std::uint32_t replaced = 0;
    // The step adds no occurrence of its own pair, so its list is walked
    // as it stands; an occurrence taken earlier in the walk (runs such as
    // "aaa" overlap) no longer stands when its turn comes.
    for (std::uint32_t o = slots_[ab].head; o != NONE;) {
        const Occurrence occurrence = occurrences_[o];
        const std::uint32_t i = occurrence.cell;
        Cell& cell = cells_[i];
        const bool stands = cell.occurrence == o;
        o = occurrence.next;
        if (!stands) continue;
        const std::uint32_t j = cell.next;
        Cell& right = cells_[j];
        const std::uint32_t p = cell.prev;
        const std::uint32_t q = right.next;
        if (p != NONE && cells_[p].occurrence != NONE) drop_occurrence(cells_[p], slot_of(cells_[p].sym, a));
        drop_occurrence(cell, ab);
        if (right.occurrence != NONE) drop_occurrence(right, slot_of(b, cells_[q].sym));
        cell.sym = symbol;
        right.sym = DELETED;
        cell.next = q;
        if (q != NONE) cells_[q].prev = i;
        if (p != NONE) add_occurrence(p, slot_of(cells_[p].sym, symbol));
        if (q != NONE) add_occurrence(i, slot_of(symbol, cells_[q].sym));
        ++replaced;
    }
    queue_grown();
    return replaced;
}

void PairReplacer::replace_pairs() {
    std::uint32_t id = 0;
    std::uint32_t count = 0;
    while (pairs_.size() < MAX_DEFINITIONS && pop_best(id, count) && count >= MIN_COUNT) {
        const auto symbol = static_cast<std::uint16_t>(FIRST_PAIR + pairs_.size());
        const std::uint32_t replaced = replace(id, symbol);
        pairs_.push_back(
            Pair{static_cast<std::uint16_t>(id / SYMBOLS), static_cast<std::uint16_t>(id % SYMBOLS), replaced});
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
    // Each pair names only older ones, so at most one right half per pair
    // waits.
    std::array<std::uint16_t, MAX_DEFINITIONS> waiting;
    std::size_t depth = 0;
    for (;;) {
        while (s >= FIRST_PAIR + kept) {
            const Pair& p = pairs_[s - FIRST_PAIR];
            waiting[depth++] = p.right;
            s = p.left;
        }
        into.push_back(s);
        if (depth == 0) return;
        s = waiting[--depth];
    }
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
        // Where v goes among the chosen, and whether it and the ones it
        // moves one place later still fit.
        const auto at = std::upper_bound(chosen.begin(), chosen.end(), v,
                                         [&](int a, int b) { return earliest[a] > earliest[b]; });
        const auto place = static_cast<std::size_t>(at - chosen.begin());
        bool fits = earliest[v] <= kept - 1 - place;
        for (std::size_t i = place; fits && i < chosen.size(); ++i) fits = earliest[chosen[i]] <= kept - 2 - i;
        if (fits) {
            chosen.insert(at, v);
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
    body.reserve(length_);
    for (std::uint32_t i = length_ == 0 ? NONE : 0; i != NONE; i = cells_[i].next) body.push_back(cells_[i].sym);
    std::size_t kept = pairs_worth_keeping(body);
    std::vector<std::uint8_t> codes;
    std::array<std::uint32_t, 256> literals{};
    int escape = -1;
    std::vector<std::uint16_t> kept_body;
    for (;;) {
        if (kept == pairs_.size()) {
            kept_body = body;
        } else {
            kept_body.clear();
            for (std::uint16_t s : body) expand(s, kept, kept_body);
        }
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
