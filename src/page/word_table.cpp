/*
 * Gives each distinct word a number in order of first sight, then arranges the files of each word
 * for writing out. The words' bytes lie end to end in one string, and an open-addressed table of
 * hashes finds them again. Once the words, their counts and the postings are all in, `sort` groups
 * the files by word and works out the alphabetical order without renumbering the words.
 * `append_steps` writes a list of numbers as short text.
 */
#include "page/word_table.h"

#include <algorithm>
#include <cstring>

namespace travex {

// The table stays at most half full, so every probe meets an empty slot: with 8 slots the fifth
// word doubles them to 16. The number of slots must be a power of two, and not zero, as it serves
// as a mask.
std::uint32_t WordTable::id(std::string_view word) {
    if (2 * (words.size() + 1) > slots.size()) {
        std::vector<Slot> old(slots.size() * 2);
        old.swap(slots);
        for (const Slot& slot : old) {
            if (slot.hash == 0) continue;
            // The kept hash is enough to place a slot again; the word's bytes are not read.
            std::size_t i = (slot.hash >> 1) & (slots.size() - 1);
            while (slots[i].hash != 0) i = (i + 1) & (slots.size() - 1);
            slots[i] = slot;
        }
    }
    // Eight bytes at a time; never 0, and placed by the bits above the lowest.
    std::uint64_t mixed = word.size();
    std::size_t at = 0;
    for (; at + 8 <= word.size(); at += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, word.data() + at, 8);
        mixed = (mixed ^ eight) * 0x9E3779B97F4A7C15ull;
    }
    // The last bytes, up to seven, with the first of them lowest: of "abcdefghij" the tail is
    // 0x6A69.
    std::uint64_t tail = 0;
    for (std::size_t i = word.size(); i-- > at;)
        tail = tail << 8 | static_cast<unsigned char>(word[i]);
    mixed = (mixed ^ tail) * 0x9E3779B97F4A7C15ull;
    const std::uint32_t hash = static_cast<std::uint32_t>(mixed >> 32) | 1;
    std::size_t i = (hash >> 1) & (slots.size() - 1);
    while (slots[i].hash != 0 &&
           (slots[i].hash != hash || words[slots[i].word].size != word.size() ||
            std::memcmp(text.data() + words[slots[i].word].at, word.data(), word.size()) != 0)) {
        i = (i + 1) & (slots.size() - 1);
    }
    if (slots[i].hash == 0) {
        slots[i] = Slot{hash, static_cast<std::uint32_t>(words.size())};
        // The offset is taken before the bytes are appended, and 32 bits must hold it.
        words.push_back(
            Word{static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(word.size())});
        text.append(word);
    }
    return slots[i].word;
}

// A counting sort: counts of 2, 0 and 3 give first places 0, 2 and 2 in five files. Each count
// must equal the word's number of postings, or the groups would run into each other. Within a word
// the files keep the order of the postings.
void WordTable::sort() {
    std::uint32_t at = 0;
    for (Word& word : words) {
        word.first = at;
        at += word.count;
    }
    files.resize(at);
    std::vector<std::uint32_t> filled(words.size());
    for (const auto& [word, file] : postings) files[words[word].first + filled[word]++] = file;
    postings = {};
    // By the first eight bytes as one number, and the rest only where those are the same.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(words.size());
    for (std::uint32_t w = 0; w < words.size(); ++w) {
        unsigned char head[8] = {};
        std::memcpy(head, text.data() + words[w].at, std::min<std::size_t>(8, words[w].size));
        std::uint64_t key = 0;
        // The first byte goes highest and short words are padded with zeros, so numbers compare as
        // the bytes do: "ab" is 0x6162000000000000, before "abc".
        for (const unsigned char b : head) key = key << 8 | b;
        keyed[w] = {key, w};
    }
    std::sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return word_text(words[a.second]) < word_text(words[b.second]);
    });
    order.resize(words.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
}

// Each id is written as its distance from the one before, the first from 0. Upper digits are A to
// P, four bits each, and the last is 0-9 or a-v, five bits, which also marks the end, so no
// separator is needed: 3 and 40 give steps 3 and 37, written "3B5".
void append_steps(std::string& out, std::span<const std::uint32_t> ids) {
    std::size_t at = out.size();
    out.resize(at + 8 * ids.size());  // a step of 32 bits takes at most eight digits
    char* digits = out.data();
    std::uint32_t last = 0;
    for (const std::uint32_t id : ids) {
        const std::uint32_t step = id - last;
        last = id;
        int high = 0;
        while (high < 7 && (step >> (5 + 4 * high)) != 0) ++high;
        for (int n = high; n > 0; --n) {
            digits[at++] = static_cast<char>('A' + ((step >> (5 + 4 * (n - 1))) & 15));
        }
        digits[at++] = "0123456789abcdefghijklmnopqrstuv"[step & 31];
    }
    out.resize(at);
}

}  // namespace travex
