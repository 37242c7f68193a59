/*
 * Gathers, for each character found in the keys of the word tables, the set of files whose keys
 * hold it. character_lists passes each word to add_key_files, which has key_characters split it
 * and then sets the word's files in one bit list for the character and in a second where it stands
 * as a whole word. The lists grow in order of discovery and are sorted by key only at the end.
 * add_signs works apart from this, collecting characters that are no letter or digit.
 */
#include "search/character_lists.h"

#include <algorithm>
#include <unordered_map>

#include "search/search_words.h"

namespace travex {

namespace {

// The code point of the UTF-8 character `text`.
char32_t code_point(std::string_view text) {
    // Plain char may be signed, and a byte of 0x80 or more would then spread its sign over the
    // code point.
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() == 1) return byte(0);
    // The mask drops the length bits of the lead byte: for CE BC, 0xCE & 0x1F is 0x0E, and with
    // the six low bits of 0xBC that makes 0x3BC. A single byte returns above, as this mask would
    // cut a bit from it.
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

// The texts in `out` are views into `key`, so they last only as long as it does.
void key_characters(std::string_view key, std::vector<KeyCharacter>& out) {
    out.clear();
    std::vector<std::string_view> characters;
    for (std::size_t at = 0, end; at < key.size(); at = end) {
        end = character_end(key, at);
        characters.push_back(key.substr(at, end - at));
    }
    for (std::size_t i = 0; i < characters.size(); ++i) {
        // Either end of the key counts as a border. Only the neighbours are tested, so a key that
        // is a lone sign is whole too.
        const bool whole = (i == 0 || !in_word(code_point(characters[i - 1]))) &&
                           (i + 1 == characters.size() || !in_word(code_point(characters[i + 1])));
        const auto known = std::find_if(out.begin(), out.end(), [&](const KeyCharacter& seen) {
            return seen.text == characters[i];
        });
        if (known == out.end()) {
            out.push_back(KeyCharacter{characters[i], whole});
        } else {
            // One whole place is enough: in "7z-7" the first 7 is not whole, but the last one is.
            known->whole = known->whole || whole;
        }
    }
}

void add_signs(std::string& signs, std::string_view key) {
    for (std::size_t at = 0, end; at < key.size(); at = end) {
        end = character_end(key, at);
        const std::string_view character = key.substr(at, end - at);
        if (!in_word(code_point(character)) && signs.find(character) == std::string::npos) {
            signs.append(character);
        }
    }
}

std::string character_key(std::string_view character, bool whole) {
    return whole ? " " + std::string(character) : std::string(character);
}

namespace {

// The lists being gathered, by slot, and the slot of each key.
struct Gathered {
    // One bit for each number below `limit`: a limit of 130 gives 3 words, the last holding bits
    // 128 and 129.
    explicit Gathered(std::uint32_t limit) : words(limit / 64 + 1) {}
    std::size_t words;  // of each list's bits
    std::unordered_map<std::string, std::uint32_t> slots;
    std::vector<std::vector<std::uint64_t>> bits;
    std::vector<KeyCharacter> scratch;
};

void add_key_files(Gathered& lists, std::string_view key, std::span<const std::uint32_t> files) {
    key_characters(key, lists.scratch);
    for (const KeyCharacter& character : lists.scratch) {
        for (const bool whole : {false, true}) {
            if (whole && !character.whole) continue;
            // A new key takes the next index of `bits`, so its list must be added at once to keep
            // the two in step.
            const auto [slot, added] =
                lists.slots.try_emplace(character_key(character.text, whole),
                                        static_cast<std::uint32_t>(lists.bits.size()));
            if (added) lists.bits.emplace_back(lists.words);
            set_bits(lists.bits[slot->second], files);
        }
    }
}

}  // namespace

CharacterLists character_lists(std::initializer_list<const WordTable*> tables,
                               std::uint32_t limit) {
    Gathered gathered(limit);
    for (const WordTable* table : tables) {
        for (const WordTable::Word& word : table->words) {
            add_key_files(gathered, table->word_text(word),
                          std::span(table->files).subspan(word.first, word.count));
        }
    }
    // A hash map has no order to rely on; sorting copies of its keys makes the result the same
    // each time.
    std::vector<std::pair<std::string, std::uint32_t>> order(gathered.slots.begin(),
                                                             gathered.slots.end());
    std::sort(order.begin(), order.end());
    CharacterLists lists;
    for (auto& [key, slot] : order) {
        lists.keys.push_back(std::move(key));
        // No two keys share a slot, so each list can be moved out; keys[i] and bits[i] stay
        // paired.
        lists.bits.push_back(std::move(gathered.bits[slot]));
    }
    return lists;
}

}  // namespace travex
