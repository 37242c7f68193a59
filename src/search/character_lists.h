// The files of each character of the index's keys, so that a query of one character reads one
// list where it would look inside every key of the index; and of each character that stands as a
// whole word in a key ("7" in "7-zip", not in "v7"), which the page ranks first.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/word_table.h"

namespace travex {

// A character of a (folded, UTF-8) key, and whether it is a whole word there at one of its places:
// no letter or digit before it or after it.
struct KeyCharacter {
    std::string_view text;
    bool whole = false;
};
// The characters of `key`, each once, into `out`.
void key_characters(std::string_view key, std::vector<KeyCharacter>& out);

// Adds to `signs` each character of `key` that is no letter or digit and that it lacks: what the
// names hold beside their words, so that the page looks through the names only for a term whose
// signs a name may hold.
void add_signs(std::string& signs, std::string_view key);

// The key of a character's list: the character, or for the files where it is a whole word, a
// blank and the character (a blank sorts first, as the inner keys of the words do).
std::string character_key(std::string_view character, bool whole);

// The lists of the keys of `tables`, each key with its files (numbered below `limit`), in the
// order of their keys: each a bit for each file, so that a board of many files costs a few
// bits a file and list, and a writer takes the numbers of one list at a time (`numbers_of_bits`).
struct CharacterLists {
    std::vector<std::string> keys;
    std::vector<std::vector<std::uint64_t>> bits;
};
CharacterLists character_lists(std::initializer_list<const WordTable*> tables, std::uint32_t limit);

}  // namespace travex
