// The deepest stack a DOS program can reach, from g++'s call-graph files
// (-fcallgraph-info=su: each function's frame, pushed arguments included,
// and its calls). Indirect calls may reach every function that a vtable of
// the linked program names; a path never enters a function twice through
// them. Direct recursion is only accepted with a bound given for it.
// Interrupt handlers that run on the caller's stack (the video BIOS) are
// part of the frame given for the assembly routine that calls them.
//
//   stack_depth --limit BYTES --symbols NM_FILE --rodata OBJDUMP_FILE
//               [--frame NAME=BYTES]... [--recursion TEXT=COUNT]...
//               --entry NAME CI_FILE...
//
// NM_FILE is `nm -S --defined-only` of the linked ELF, OBJDUMP_FILE its
// `objdump -s -j .rodata`. Prints the deepest chain; exit status 1 when it
// needs more than BYTES.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Function {
    std::uint32_t frame = 0;
    bool known = false;
    std::set<std::string> calls;
    bool calls_indirect = false;
};

struct Options {
    std::uint32_t limit = 0;
    std::string symbols;
    std::string rodata;
    std::string entry;
    std::map<std::string, std::uint32_t> frames;
    std::vector<std::pair<std::string, std::uint32_t>> recursion;
    std::vector<std::string> call_graphs;
};

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "stack_depth: " << what << "\n";
    std::exit(2);
}

std::pair<std::string, std::uint32_t> name_and_number(const std::string& arg) {
    const auto eq = arg.rfind('=');
    if (eq == std::string::npos) fail("expected NAME=NUMBER: " + arg);
    return {arg.substr(0, eq), static_cast<std::uint32_t>(std::stoul(arg.substr(eq + 1)))};
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&] {
            if (i + 1 >= argc) fail("missing value after " + a);
            return std::string(argv[++i]);
        };
        if (a == "--limit") {
            o.limit = static_cast<std::uint32_t>(std::stoul(value()));
        } else if (a == "--symbols") {
            o.symbols = value();
        } else if (a == "--rodata") {
            o.rodata = value();
        } else if (a == "--entry") {
            o.entry = value();
        } else if (a == "--frame") {
            o.frames.insert(name_and_number(value()));
        } else if (a == "--recursion") {
            o.recursion.push_back(name_and_number(value()));
        } else {
            o.call_graphs.push_back(a);
        }
    }
    if (o.entry.empty() || o.symbols.empty() || o.rodata.empty()) fail("usage: see the source");
    return o;
}

std::ifstream open(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    return in;
}

// Functions of an anonymous namespace appear as "FILE:NAME", the symbol
// table names them NAME. Two files' functions of one name merge into the
// larger, which only errs on the safe side.
std::string symbol_of(const std::string& title) {
    const auto colon = title.rfind(':');
    return colon == std::string::npos ? title : title.substr(colon + 1);
}

void read_call_graph(const std::string& path, std::map<std::string, Function>& functions) {
    std::ifstream in = open(path);
    const std::regex node(R"re(node: \{ title: "([^"]+)" label: "[^"]*\\n(\d+) bytes)re");
    const std::regex edge(R"re(edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)")re");
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, node)) {
            Function& f = functions[symbol_of(m[1])];
            f.frame = std::max(f.frame, static_cast<std::uint32_t>(std::stoul(m[2])));
            f.known = true;
        } else if (std::regex_search(line, m, edge)) {
            if (m[2] == "__indirect_call") {
                functions[symbol_of(m[1])].calls_indirect = true;
            } else {
                functions[symbol_of(m[1])].calls.insert(symbol_of(m[2]));
            }
        }
    }
}

// Every function a vtable of the program points at.
std::set<std::string> virtual_functions(const Options& o) {
    std::map<std::uint32_t, std::string> function_at;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> vtables;
    {
        std::ifstream in = open(o.symbols);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string address, second, third, fourth;
            fields >> address >> second >> third;
            if (!(fields >> fourth)) continue;  // no size
            const auto at = static_cast<std::uint32_t>(std::stoul(address, nullptr, 16));
            if (third == "T" || third == "t" || third == "W" || third == "w") function_at[at] = fourth;
            if (fourth.rfind("_ZTV", 0) == 0)
                vtables.emplace_back(at, static_cast<std::uint32_t>(std::stoul(second, nullptr, 16)));
        }
    }
    std::map<std::uint32_t, std::uint8_t> bytes;
    {
        std::ifstream in = open(o.rodata);
        const std::regex row(R"(^ ([0-9a-f]+) ((?:[0-9a-f]{2,8} ){1,4}))");
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, m, row)) continue;
            auto at = static_cast<std::uint32_t>(std::stoul(m[1], nullptr, 16));
            std::istringstream words(m[2]);
            std::string word;
            while (words >> word) {
                for (std::size_t i = 0; i + 1 < word.size(); i += 2)
                    bytes[at++] = static_cast<std::uint8_t>(std::stoul(word.substr(i, 2), nullptr, 16));
            }
        }
    }
    std::set<std::string> targets;
    for (const auto& [start, size] : vtables) {
        for (std::uint32_t at = start; at + 4 <= start + size; at += 4) {
            std::uint32_t word = 0;
            for (int i = 3; i >= 0; --i) word = word << 8 | bytes[at + static_cast<std::uint32_t>(i)];
            if (const auto f = function_at.find(word); f != function_at.end()) targets.insert(f->second);
        }
    }
    return targets;
}

class Depths {
  public:
    Depths(const Options& o, std::map<std::string, Function>& functions, std::set<std::string> indirect)
        : options_(o), functions_(functions), indirect_(std::move(indirect)) {}

    // Bytes below the caller's stack pointer that a call of `name` can use,
    // its own return address included, and the chain that uses them.
    std::uint32_t depth(const std::string& name, std::vector<std::string>& chain) {
        if (const auto done = known_.find(name); done != known_.end()) {
            chain = done->second.second;
            return done->second.first;
        }
        on_path_.insert(name);
        Function& f = functions_[alias_target(name)];
        std::uint32_t frame = f.frame;
        if (const auto given = options_.frames.find(name); given != options_.frames.end()) {
            frame = given->second;
        } else if (!f.known) {
            fail("no frame size known for " + name + " (an assembly routine needs --frame)");
        }
        std::uint32_t levels = 1;
        if (f.calls.count(name) != 0) {
            const std::optional<std::uint32_t> bound = recursion_bound(name);
            if (!bound) fail("unbounded recursion in " + name + " (give --recursion)");
            levels = *bound;
        }
        std::uint32_t deepest = 0;
        std::vector<std::string> deepest_chain;
        auto consider = [&](const std::string& callee) {
            if (callee == name || on_path_.count(callee) != 0) return;
            std::vector<std::string> sub;
            const std::uint32_t d = depth(callee, sub);
            if (d > deepest) {
                deepest = d;
                deepest_chain = sub;
            }
        };
        for (const std::string& callee : f.calls) consider(callee);
        if (f.calls_indirect) {
            for (const std::string& callee : indirect_) consider(callee);
        }
        on_path_.erase(name);
        chain.push_back(levels > 1 ? name + " x" + std::to_string(levels) : name);
        chain.insert(chain.end(), deepest_chain.begin(), deepest_chain.end());
        constexpr std::uint32_t RETURN_ADDRESS = 4;
        const std::uint32_t total = levels * (frame + RETURN_ADDRESS) + deepest;
        known_[name] = {total, chain};
        return total;
    }

  private:
    // g++ emits the complete-object constructor and destructor (C1, D1) as
    // aliases of the base-object ones (C2, D2), which the graph names.
    std::string alias_target(const std::string& name) const {
        if (functions_.count(name) != 0 && functions_.at(name).known) return name;
        for (const char* kind : {"C1E", "D1E"}) {
            if (const auto at = name.find(kind); at != std::string::npos) {
                std::string base = name;
                base[at + 1] = '2';
                if (functions_.count(base) != 0) return base;
            }
        }
        return name;
    }

    std::optional<std::uint32_t> recursion_bound(const std::string& name) const {
        for (const auto& [text, count] : options_.recursion) {
            if (name.find(text) != std::string::npos) return count;
        }
        return std::nullopt;
    }

    const Options& options_;
    std::map<std::string, Function>& functions_;
    std::set<std::string> indirect_;
    std::set<std::string> on_path_;
    // Each function's depth once worked out; the only cycles run through
    // indirect calls, which a real call chain does not repeat.
    std::map<std::string, std::pair<std::uint32_t, std::vector<std::string>>> known_;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    std::map<std::string, Function> functions;
    for (const std::string& path : options.call_graphs) read_call_graph(path, functions);
    Depths depths(options, functions, virtual_functions(options));
    std::vector<std::string> chain;
    const std::uint32_t bytes = depths.depth(options.entry, chain);
    std::cout << "deepest call chain: " << bytes << " bytes of " << options.limit << " reserved\n";
    for (const std::string& name : chain) std::cout << "  " << name << "\n";
    if (bytes > options.limit) {
        std::cerr << "stack_depth: the stack needs " << bytes << " bytes, " << options.limit
                  << " are reserved\n";
        return 1;
    }
    return 0;
}
