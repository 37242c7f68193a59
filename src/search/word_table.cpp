#include "search/word_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <utility>

namespace travex {

namespace {

// The bytes of a `Number` at `p` as one number, the first byte lowest, on any host.
template <typename Number>
Number load_low_first(const unsigned char* p) {
    Number n;
    std::memcpy(&n, p, sizeof n);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof n == 8) n = __builtin_bswap64(n);
        if constexpr (sizeof n == 4) n = __builtin_bswap32(n);
    }
    return n;
}

// The first eight bytes of `word` as one number, the first byte lowest, padded with NULs: read
// in at most three loads, the second and third overlapping the first where the word is short.
std::uint64_t head_of(std::string_view word) {
    const auto* p = reinterpret_cast<const unsigned char*>(word.data());
    const std::size_t n = word.size();
    if (n >= 8) return load_low_first<std::uint64_t>(p);
    if (n >= 4) {
        const std::uint32_t low = load_low_first<std::uint32_t>(p);
        const std::uint32_t high = load_low_first<std::uint32_t>(p + n - 4);
        return low | static_cast<std::uint64_t>(high) << (8 * (n - 4));
    }
    if (n == 0) return 0;
    return p[0] | static_cast<std::uint64_t>(p[n / 2]) << (8 * (n / 2)) |
           static_cast<std::uint64_t>(p[n - 1]) << (8 * (n - 1));
}

}  // namespace

std::uint32_t WordTable::id(std::string_view word) {
    // Words hold no NUL, so the head, padded with NULs, tells a short word from all others.
    const std::uint64_t head = head_of(word);
    // Eight bytes at a time; never 0, and placed by the bits above the lowest.
    std::uint64_t mixed = (word.size() ^ head) * 0x9E3779B97F4A7C15ull;
    if (word.size() > 8) {
        std::size_t at = 8;
        for (; at + 8 <= word.size(); at += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, word.data() + at, 8);
            mixed = (mixed ^ eight) * 0x9E3779B97F4A7C15ull;
        }
        if (at < word.size()) mixed = (mixed ^ head_of(word.substr(at))) * 0x9E3779B97F4A7C15ull;
    }
    const std::uint32_t hash = static_cast<std::uint32_t>(mixed >> 32) | 1;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = (hash >> 1) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.hash == hash && slot.head == head) {
            if (word.size() <= 8) return slot.word;
            const Word& known = words[slot.word];
            if (known.size == word.size() &&
                std::memcmp(text.data() + known.at + 8, word.data() + 8, word.size() - 8) == 0) {
                return slot.word;
            }
        } else if (slot.hash == 0) {
            return add_word(word, Slot{head, hash, static_cast<std::uint32_t>(words.size())}, i);
        }
    }
}

std::uint32_t WordTable::add_word(std::string_view word, const Slot& slot, std::size_t at) {
    slots[at] = slot;
    words.push_back(
        Word{static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(word.size())});
    text.append(word);
    if (2 * words.size() > slots.size()) {  // at most half full, so that a probe ends soon
        std::vector<Slot> old(slots.size() * 2);
        old.swap(slots);
        for (const Slot& known : old) {
            if (known.hash == 0) continue;
            std::size_t i = (known.hash >> 1) & (slots.size() - 1);
            while (slots[i].hash != 0) i = (i + 1) & (slots.size() - 1);
            slots[i] = known;
        }
    }
    return slot.word;
}

void WordTable::gather() {
    std::uint32_t at = 0;
    const auto place = [&at](Word& word) {
        word.first = at;
        at += word.count;
    };
    if (order.empty()) {
        for (Word& word : words) place(word);
    } else {
        for (const std::uint32_t w : order) place(words[w]);
    }
    files.resize(at);
    std::vector<std::uint32_t> filled(words.size());
    for (const auto& [word, file] : postings) files[words[word].first + filled[word]++] = file;
    postings = {};
}

void WordTable::order_by_text() {
    std::vector<std::string_view> texts(words.size());
    for (std::size_t w = 0; w < words.size(); ++w) texts[w] = word_text(words[w]);
    order = text_order(texts);
}

void set_bits(std::vector<std::uint64_t>& bits, std::span<const std::uint32_t> files) {
    for (const std::uint32_t file : files) bits[file / 64] |= std::uint64_t{1} << file % 64;
}

void numbers_of_bits(std::span<const std::uint64_t> bits, std::vector<std::uint32_t>& out) {
    out.clear();
    for (std::size_t word = 0; word < bits.size(); ++word) {
        for (std::uint64_t left = bits[word]; left != 0; left &= left - 1) {
            out.push_back(static_cast<std::uint32_t>(word * 64 + std::countr_zero(left)));
        }
    }
}

void sort_by_number(std::vector<std::pair<std::uint64_t, std::uint32_t>>& keyed) {
    std::array<std::array<std::size_t, 256>, 8> at{};  // how many of each byte, for every pass
    for (const auto& item : keyed) {
        for (int pass = 0; pass < 8; ++pass) ++at[pass][(item.first >> (8 * pass)) & 255];
    }
    std::vector<std::pair<std::uint64_t, std::uint32_t>> other(keyed.size());
    for (int pass = 0; pass < 8; ++pass) {
        std::array<std::size_t, 256>& place = at[pass];
        if (std::find(place.begin(), place.end(), keyed.size()) != place.end()) continue;
        std::size_t sum = 0;
        for (std::size_t& count : place) sum += std::exchange(count, sum);
        for (const auto& item : keyed) other[place[(item.first >> (8 * pass)) & 255]++] = item;
        keyed.swap(other);
    }
}

std::vector<std::uint32_t> text_order(std::span<const std::string_view> texts) {
    // By the first eight bytes as one number, and the rest only where those are the same.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(texts.size());
    for (std::uint32_t i = 0; i < texts.size(); ++i) {
        // The head with its first byte highest, so that numbers are in the order of the bytes.
        keyed[i] = {__builtin_bswap64(head_of(texts[i])), i};
    }
    sort_by_number(keyed);
    for (auto run = keyed.begin(); run != keyed.end();) {
        const auto end = std::find_if(
            run, keyed.end(), [&run](const auto& item) { return item.first != run->first; });
        if (end - run > 1) {
            std::sort(run, end, [&texts](const auto& a, const auto& b) {
                const int order = texts[a.second].compare(texts[b.second]);
                return order != 0 ? order < 0 : a.second < b.second;
            });
        }
        run = end;
    }
    std::vector<std::uint32_t> order(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
    return order;
}

void append_steps(std::string& out, std::span<const std::uint32_t> ids, std::uint32_t last) {
    // Through a buffer of a few hundred steps, which a string would first fill with zeros.
    char digits[512];
    std::size_t at = 0;
    for (const std::uint32_t id : ids) {
        if (at > sizeof digits - 8) {  // a step of 32 bits takes at most eight digits
            out.append(digits, at);
            at = 0;
        }
        const std::uint32_t step = id - last;
        last = id;
        if (step < 32) {  // one digit: the steps of the words most files have
            digits[at++] = "0123456789abcdefghijklmnopqrstuv"[step];
            continue;
        }
        const int high = (std::bit_width(step) - 5 + 3) / 4;
        for (int n = high; n > 0; --n) {
            digits[at++] = static_cast<char>('A' + ((step >> (5 + 4 * (n - 1))) & 15));
        }
        digits[at++] = "0123456789abcdefghijklmnopqrstuv"[step & 31];
    }
    out.append(digits, at);
}

namespace {

// What each byte of steps is: the value of a digit that ends a step (below 32), 32 and the value
// of a letter of the bits above it, or kNoStep.
constexpr std::uint8_t kNoStep = 255;
constexpr std::array<std::uint8_t, 256> kStepBytes = [] {
    std::array<std::uint8_t, 256> bytes{};
    bytes.fill(kNoStep);
    for (int c = 0; c < 10; ++c) bytes['0' + c] = static_cast<std::uint8_t>(c);
    for (int c = 0; c < 22; ++c) bytes['a' + c] = static_cast<std::uint8_t>(10 + c);
    for (int c = 0; c < 16; ++c) bytes['A' + c] = static_cast<std::uint8_t>(32 + c);
    return bytes;
}();

}  // namespace

bool read_step(std::string_view& steps, std::uint32_t& step) {
    std::uint64_t high = 0;
    for (std::size_t at = 0; at < steps.size(); ++at) {
        const std::uint8_t value = kStepBytes[static_cast<unsigned char>(steps[at])];
        if (value == kNoStep || high >> 27 != 0) return false;  // past 32 bits
        if (value >= 32) {
            high = high * 16 + (value - 32);
            continue;
        }
        step = static_cast<std::uint32_t>(high * 32 + value);
        steps.remove_prefix(at + 1);
        return true;
    }
    return false;
}

Spliced splice_steps(std::string_view steps, std::uint32_t from, std::uint32_t to, bool keep,
                     std::span<const std::uint32_t> inside, std::vector<std::uint32_t>& scratch,
                     std::string& out) {
    std::uint64_t last = 0, high = 0, before = 0;  // before: the last number below `from`
    std::size_t before_end = 0;                    // where its step ends
    std::size_t rest = steps.size();               // where the step of the first past `to` begins
    bool dropped = false, pending = false, past = false;
    scratch.clear();
    // The numbers below `from` are only added up, most of a word's steps when the range is far
    // in: by selects rather than a branch a byte, as letters and digits come as they will.
    std::size_t at = 0;
    for (; at < steps.size(); ++at) {
        const std::uint8_t value = kStepBytes[static_cast<unsigned char>(steps[at])];
        if (value == kNoStep) return Spliced::unreadable;
        const bool letter = value >= 32;
        const std::uint64_t next = last + high * 32 + value;
        if (!letter && next >= from) break;
        last = letter ? last : next;
        before_end = letter ? before_end : at + 1;
        high = letter ? high * 16 + (value - 32) : 0;
        if (high >> 32 != 0) return Spliced::unreadable;
    }
    before = last;  // 0 when none is below `from`
    pending = at != 0 && kStepBytes[static_cast<unsigned char>(steps[at - 1])] >= 32;
    for (; at < steps.size(); ++at) {
        const std::uint8_t value = kStepBytes[static_cast<unsigned char>(steps[at])];
        if (value == kNoStep) return Spliced::unreadable;
        pending = value >= 32;
        if (pending) {
            high = high * 16 + (value - 32);
            if (high >> 32 != 0) return Spliced::unreadable;
            continue;
        }
        last += high * 32 + value;
        high = 0;
        if (last >> 32 != 0) return Spliced::unreadable;
        if (last < to) {  // and not below `from`, as steps only add
            if (keep) scratch.push_back(static_cast<std::uint32_t>(last));
            dropped = dropped || !keep;
        } else {
            past = true;
            rest = at + 1;
            break;
        }
    }
    if (pending) return Spliced::unreadable;
    if (!dropped && inside.empty()) return Spliced::none;
    std::vector<std::uint32_t> merged;
    if (keep && !scratch.empty()) {
        std::set_union(scratch.begin(), scratch.end(), inside.begin(), inside.end(),
                       std::back_inserter(merged));
        inside = merged;
    }
    out.assign(steps.substr(0, before_end));
    append_steps(out, inside, static_cast<std::uint32_t>(before));
    if (past) {
        const std::uint32_t next[] = {static_cast<std::uint32_t>(last)};
        append_steps(out, next,
                     inside.empty() ? static_cast<std::uint32_t>(before) : inside.back());
        out.append(steps.substr(rest));
    }
    return Spliced::changed;
}

}  // namespace travex
