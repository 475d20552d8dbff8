// Reproducible data of three kinds for the round-trip tests:
// text-like (words of a made-up language, Zipf-distributed), run-heavy
// (runs of many lengths between short literal stretches) and pair-heavy
// (phrases over a small alphabet, recombined, as in tile or level data),
// plus plain noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sample_data {

using Bytes = std::vector<std::uint8_t>;

inline Bytes noise(std::size_t size, std::uint32_t seed = 1) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

inline Bytes text(std::size_t size, std::uint32_t seed = 2) {
    std::mt19937 rng(seed);
    const std::string letters = "etaoinshrdlucmfwypvbgkjqxz";
    std::vector<std::string> words;
    std::geometric_distribution<int> letter(0.18);
    std::uniform_int_distribution<int> length(1, 9);
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        const int n = length(rng);
        for (int k = 0; k < n; ++k) w += letters[static_cast<std::size_t>(letter(rng)) % letters.size()];
        words.push_back(w);
    }
    // Zipf: word i is drawn with weight 1 / (i + 1).
    std::vector<double> weights;
    for (std::size_t i = 0; i < words.size(); ++i) weights.push_back(1.0 / static_cast<double>(i + 1));
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    std::uniform_int_distribution<int> sentence(4, 18);
    Bytes out;
    out.reserve(size + 64);
    int line = 0;
    while (out.size() < size) {
        const int n = sentence(rng);
        for (int k = 0; k < n; ++k) {
            std::string w = words[pick(rng)];
            if (k == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
            out.insert(out.end(), w.begin(), w.end());
            const bool last = k + 1 == n;
            const char* gap = last ? ". " : (rng() % 11 == 0 ? ", " : " ");
            for (const char* g = gap; *g != 0; ++g) out.push_back(static_cast<std::uint8_t>(*g));
            line += static_cast<int>(w.size()) + 1;
            if (line > 70) {
                out.back() = '\r';
                out.push_back('\n');
                line = 0;
            }
        }
    }
    out.resize(size);
    return out;
}

inline Bytes runs(std::size_t size, std::uint32_t seed = 3) {
    std::mt19937 rng(seed);
    std::geometric_distribution<std::size_t> run_length(0.002);
    std::uniform_int_distribution<int> literal_length(0, 24);
    Bytes out;
    out.reserve(size + 70000);
    while (out.size() < size) {
        out.insert(out.end(), 1 + run_length(rng), static_cast<std::uint8_t>(rng() % 6 * 51));
        for (int k = literal_length(rng); k > 0; --k) out.push_back(static_cast<std::uint8_t>(rng()));
    }
    out.resize(size);
    return out;
}

inline Bytes pairs(std::size_t size, std::uint32_t seed = 4) {
    std::mt19937 rng(seed);
    std::vector<Bytes> phrases(16);
    std::uniform_int_distribution<std::size_t> phrase_length(3, 24);
    for (auto& p : phrases) {
        p.resize(phrase_length(rng));
        for (auto& b : p) b = static_cast<std::uint8_t>(rng() % 40 + 0x30);
    }
    Bytes out;
    out.reserve(size + 128);
    while (out.size() < size) {
        const Bytes& p = phrases[rng() % phrases.size()];
        out.insert(out.end(), p.begin(), p.end());
    }
    out.resize(size);
    return out;
}

}  // namespace sample_data
