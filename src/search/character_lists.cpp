#include "search/character_lists.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace travex {

namespace {

// The code point of the UTF-8 character `text`.
char32_t code_point(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() == 1) return byte(0);
    char32_t c = byte(0) & (0x7F >> text.size());
    for (std::size_t i = 1; i < text.size(); ++i) c = c << 6 | (byte(i) & 0x3F);
    return c;
}

// Whether a folded character belongs in a word, as the page tells it: a letter or a digit of
// ASCII, a small Greek letter or a Cyrillic one.
bool in_word(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 0x3B1 && c <= 0x3C9) ||
           (c >= 0x430 && c <= 0x4FF) || c == 0x3BC;
}

}  // namespace

void key_characters(std::string_view key, std::vector<KeyCharacter>& out) {
    out.clear();
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < key.size();) {
        std::size_t end = at + 1;
        while (end < key.size() && (static_cast<unsigned char>(key[end]) & 0xC0) == 0x80) ++end;
        characters.push_back(key.substr(at, end - at));
        at = end;
    }
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const bool whole = (i == 0 || !in_word(code_point(characters[i - 1]))) &&
                           (i + 1 == characters.size() || !in_word(code_point(characters[i + 1])));
        const auto known = std::find_if(out.begin(), out.end(), [&](const KeyCharacter& seen) {
            return seen.text == characters[i];
        });
        if (known == out.end()) {
            out.push_back(KeyCharacter{characters[i], whole});
        } else {
            known->whole = known->whole || whole;
        }
    }
}

std::string character_key(std::string_view character, bool whole) {
    return whole ? " " + std::string(character) : std::string(character);
}

namespace {

// The lists being gathered: a bit for each file number below `limit`, by list.
struct CharacterLists {
    explicit CharacterLists(std::uint32_t limit) : words(limit / 64 + 1) {}
    std::size_t words;                                     // of each list's bits
    std::unordered_map<std::string, std::uint32_t> slots;  // by key
    std::vector<std::vector<std::uint64_t>> bits;          // by slot
    std::vector<KeyCharacter> scratch;
};

void add_key_files(CharacterLists& lists, std::string_view key,
                   std::span<const std::uint32_t> files) {
    key_characters(key, lists.scratch);
    for (const KeyCharacter& character : lists.scratch) {
        for (const bool whole : {false, true}) {
            if (whole && !character.whole) continue;
            const auto [slot, added] =
                lists.slots.try_emplace(character_key(character.text, whole),
                                        static_cast<std::uint32_t>(lists.bits.size()));
            if (added) lists.bits.emplace_back(lists.words);
            std::vector<std::uint64_t>& bits = lists.bits[slot->second];
            for (const std::uint32_t file : files) bits[file / 64] |= std::uint64_t{1} << file % 64;
        }
    }
}

std::vector<std::pair<std::string, std::vector<std::uint32_t>>> ordered_lists(
    const CharacterLists& lists) {
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> out;
    for (const auto& [key, slot] : lists.slots) {
        std::vector<std::uint32_t> files;
        const std::vector<std::uint64_t>& bits = lists.bits[slot];
        for (std::size_t word = 0; word < bits.size(); ++word) {
            for (std::uint64_t left = bits[word]; left != 0; left &= left - 1) {
                files.push_back(static_cast<std::uint32_t>(word * 64 + std::countr_zero(left)));
            }
        }
        out.emplace_back(key, std::move(files));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint32_t>>> character_lists(
    std::initializer_list<const WordTable*> tables, std::uint32_t limit) {
    CharacterLists lists(limit);
    for (const WordTable* table : tables) {
        for (const WordTable::Word& word : table->words) {
            add_key_files(lists, table->word_text(word),
                          std::span(table->files).subspan(word.first, word.count));
        }
    }
    return ordered_lists(lists);
}

}  // namespace travex
