// The files of each character of the index's keys, so that a query of one character reads one
// list where it would look inside every key of the index; and of each character that stands as a
// whole word in a key ("7" in "7-zip", not in "v7"), which the page ranks first.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// The key of a character's list: the character, or for the files where it is a whole word, a
// blank and the character (a blank sorts first, as the inner keys of the words do).
std::string character_key(std::string_view character, bool whole);

// The lists of the keys of `tables`, each key with its files (numbered below `limit`): each
// list's key and its files, ascending, in the order of the keys.
std::vector<std::pair<std::string, std::vector<std::uint32_t>>> character_lists(
    std::initializer_list<const WordTable*> tables, std::uint32_t limit);

}  // namespace travex
