#include "page/word_table.h"

namespace travex {

void WordTable::add(std::string_view word, std::uint32_t file) {
    if (2 * (words.size() + 1) > slots.size()) {
        std::vector<Slot> old(slots.size() * 2);
        old.swap(slots);
        for (const Slot& slot : old) {
            if (slot.hash == 0) continue;
            std::size_t i = slot.hash & (slots.size() - 1);
            while (slots[i].hash != 0) i = (i + 1) & (slots.size() - 1);
            slots[i] = slot;
        }
    }
    std::uint64_t hash = 1469598103934665603u;  // FNV-1a, never 0 below
    for (const char c : word) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    hash |= 1;
    std::size_t i = hash & (slots.size() - 1);
    while (slots[i].hash != 0 &&
           (slots[i].hash != hash || word_text(words[slots[i].word]) != word)) {
        i = (i + 1) & (slots.size() - 1);
    }
    if (slots[i].hash == 0) {
        slots[i] = Slot{hash, static_cast<std::uint32_t>(words.size())};
        words.push_back(
            Word{static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(word.size())});
        text.append(word);
    }
    Word& known = words[slots[i].word];
    if (known.last == file) return;
    known.last = file;
    ++known.count;
    postings.emplace_back(slots[i].word, file);
}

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
}

void append_steps(std::string& out, std::span<const std::uint32_t> ids) {
    std::uint32_t last = 0;
    for (const std::uint32_t id : ids) {
        const std::uint32_t step = id - last;
        last = id;
        char high[8];
        int n = 0;
        for (std::uint32_t rest = step >> 5; rest != 0; rest >>= 4) {
            high[n++] = static_cast<char>('A' + (rest & 15));
        }
        while (n-- > 0) out += high[n];
        out += "0123456789abcdefghijklmnopqrstuv"[step & 31];
    }
}

}  // namespace travex
