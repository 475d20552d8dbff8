#include "tests/dos/limits/path_probe.h"

#include <cstdint>

namespace dos::testing {
namespace {

class Lines {
  public:
    explicit Lines(std::span<char> out) : out_(out) {}

    void text(const char* t) {
        while (*t != '\0') put(*t++);
    }
    void number(unsigned n) {
        char digits[6];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 && count < 6);
        while (count > 0) put(digits[--count]);
    }
    // "NAME DEPTH: ok" or "NAME DEPTH: ERROR".
    void answer(const char* name, int depth, Result r) {
        text(name);
        put(' ');
        number(static_cast<unsigned>(depth));
        text(": ");
        if (r.ok()) {
            text("ok");
        } else {
            number(r.value);
        }
        text("\r\n");
    }
    [[nodiscard]] std::size_t size() const { return at_; }

  private:
    void put(char c) {
        if (at_ < out_.size()) out_[at_++] = c;
    }
    std::span<char> out_;
    std::size_t at_ = 0;
};

// A path of its own, built in place.
class Path {
  public:
    void clear() { length_ = 0, text_[0] = '\0'; }
    Path& add(const char* t) {
        while (*t != '\0' && length_ + 1 < sizeof text_) text_[length_++] = *t++;
        text_[length_] = '\0';
        return *this;
    }
    // "\LEVEL_01\...\LEVEL_nn" from level `from` on.
    Path& levels(int from, int to) {
        for (int level = from; level <= to; ++level) {
            const char name[] = {'\\',
                                 'L',
                                 'E',
                                 'V',
                                 'E',
                                 'L',
                                 '_',
                                 static_cast<char>('0' + level / 10),
                                 static_cast<char>('0' + level % 10),
                                 '\0'};
            add(name);
        }
        return *this;
    }
    [[nodiscard]] const char* c_str() const { return text_; }
    [[nodiscard]] char* data() { return text_; }
    [[nodiscard]] std::size_t capacity() const { return sizeof text_; }

  private:
    char text_[200] = {};
    std::size_t length_ = 0;
};

Result closed(Machine& m, Result r) {
    if (r.ok()) static_cast<void>(m.close(r.value));
    return r;
}

}  // namespace

std::size_t probe_path_limits(Machine& m, std::span<char> out) {
    Lines lines(out);
    Path p;
    FindData dta{};
    // Depth 8 is the deepest whose paths fit.
    for (int d = 6; d <= 10; ++d) {
        // Absolute with the drive, absolute without it, and the directory.
        p.clear();
        lines.answer("open", d,
                     closed(m, m.open(p.add("C:").levels(1, d).add("\\F.TXT").c_str(), OPEN_READ)));
        p.clear();
        lines.answer("open-nodrive", d, closed(m, m.open(p.levels(1, d).add("\\F.TXT").c_str(), OPEN_READ)));
        p.clear();
        lines.answer("find", d, m.find_first(p.add("C:").levels(1, d).add("\\*.*").c_str(), 0x16, dta));
        p.clear();
        const Result made = closed(m, m.create(p.add("C:").levels(1, d).add("\\N.TXT").c_str(), 0));
        lines.answer("create", d, made);
        if (made.ok()) static_cast<void>(m.delete_file(p.c_str()));
        p.clear();
        p.add("C:").levels(1, d).add("\\F.TXT");
        Path q;
        q.add("C:").levels(1, d).add("\\G.TXT");
        const Result renamed = m.rename(p.c_str(), q.c_str());
        lines.answer("rename", d, renamed);
        if (renamed.ok()) static_cast<void>(m.rename(q.c_str(), p.c_str()));
        p.clear();
        p.add("C:").levels(1, d).add("\\");
        const Result unique = closed(m, m.create_unique(std::span<char>(p.data(), p.capacity()), 0));
        lines.answer("unique", d, unique);
        if (unique.ok()) static_cast<void>(m.delete_file(p.c_str()));
        p.clear();
        lines.answer("mkdir", d, m.make_dir(p.add("C:").levels(1, d).add("\\NEWDIR").c_str()));
        p.clear();
        lines.answer("chdir", d, m.change_dir(p.add("C:").levels(1, d).c_str()));
        static_cast<void>(m.change_dir("C:\\"));
    }
    // Where the limit falls: names of every length at depth 8.
    static constexpr const char* NAMES[] = {"A",          "AB",          "ABC",         "ABCD",
                                            "ABCDE",      "ABCDEF",      "ABCDEFG",     "ABCDEFGH",
                                            "ABCDEFGH.X", "ABCDEFGH.XY", "ABCDEFGH.XYZ"};
    int length = 0;
    for (const char* name : NAMES) {
        ++length;
        p.clear();
        p.add("C:").levels(1, 8).add("\\").add(name);
        lines.answer("open-name", length, closed(m, m.open(p.c_str(), OPEN_READ)));
        lines.answer("find-name", length, m.find_first(p.c_str(), 0x16, dta));
        Path q;
        q.add("C:").levels(1, 8).add("\\N").add(name + 1);
        const Result made = closed(m, m.create(q.c_str(), 0));
        lines.answer("create-name", length, made);
        if (made.ok()) static_cast<void>(m.delete_file(q.c_str()));
        const Result renamed = m.rename(p.c_str(), q.c_str());
        lines.answer("rename-name", length, renamed);
        if (renamed.ok()) static_cast<void>(m.rename(q.c_str(), p.c_str()));
        q.clear();
        q.add("C:").levels(1, 8).add("\\D").add(name + 1);
        lines.answer("mkdir-name", length, m.make_dir(q.c_str()));
        q.clear();
        q.add("C:").levels(1, 7).add("\\").add(name);
        lines.answer("chdir-name", length, m.change_dir(q.c_str()));
        static_cast<void>(m.change_dir("C:\\"));
    }
    // A long text that resolves to a short path: "C:\\.\\.\\...\\F.TXT",
    // trailing blanks making up the odd lengths.
    for (int length = 78; length <= 84; ++length) {
        p.clear();
        p.add("C:");
        const int dots = (length - 17) / 2;
        for (int i = 0; i < dots; ++i) p.add("\\.");
        p.add("\\LEVEL_01\\F.TXT");
        if ((length - 17) % 2 != 0) p.add(" ");
        lines.answer("text", length, closed(m, m.open(p.c_str(), OPEN_READ)));
        lines.answer("text-find", length, m.find_first(p.c_str(), 0x16, dta));
        p.clear();
        for (int i = 0; i < (length - 15) / 2; ++i) p.add("\\.");
        p.add("\\LEVEL_01\\F.TXT");
        if ((length - 15) % 2 != 0) p.add(" ");
        lines.answer("text-nodrive", length, closed(m, m.open(p.c_str(), OPEN_READ)));
        p.clear();
        p.add("C:");
        for (int i = 0; i < (length - 11) / 2; ++i) p.add("\\.");
        p.add("\\LEVEL_01");
        if ((length - 11) % 2 != 0) p.add(" ");
        lines.answer("text-chdir", length, m.change_dir(p.c_str()));
        static_cast<void>(m.change_dir("C:\\"));
    }
    // The deepest current directory the machine keeps.
    Path here;
    int deepest = 0;
    for (int d = 1; d <= PROBE_DEPTH; ++d) {
        here.clear();
        if (!m.change_dir(here.add("C:").levels(1, d).c_str()).ok()) break;
        deepest = d;
    }
    lines.answer("deepest-chdir", deepest, {false, 0});
    std::span<char, 64> dir(here.data(), 64);
    const Result current = m.current_dir(0, dir);
    std::size_t dir_length = 0;
    while (current.ok() && dir_length < dir.size() && dir[dir_length] != '\0') ++dir_length;
    lines.answer("current-dir-length", static_cast<int>(dir_length), current);
    // Relative paths from depth 7, which every machine keeps.
    constexpr int FROM = 7;
    here.clear();
    static_cast<void>(m.change_dir(here.add("C:").levels(1, FROM).c_str()));
    p.clear();
    for (int i = 0; i < FROM; ++i) p.add("..\\");
    lines.answer("climb-relative", FROM, closed(m, m.open(p.add("LEVEL_01\\F.TXT").c_str(), OPEN_READ)));
    for (int d = FROM + 1; d <= FROM + 3; ++d) {
        // The levels below the current directory, without the leading backslash.
        p.clear();
        lines.answer("open-relative", d,
                     closed(m, m.open(p.levels(FROM + 1, d).add("\\F.TXT").c_str() + 1, OPEN_READ)));
        p.clear();
        lines.answer("find-relative", d,
                     m.find_first(p.levels(FROM + 1, d).add("\\*.*").c_str() + 1, 0x16, dta));
        p.clear();
        lines.answer("chdir-relative", d, m.change_dir(p.levels(FROM + 1, d).c_str() + 1));
        here.clear();
        static_cast<void>(m.change_dir(here.add("C:").levels(1, FROM).c_str()));
    }
    static_cast<void>(m.change_dir("C:\\"));
    return lines.size();
}

}  // namespace dos::testing
