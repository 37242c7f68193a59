// The text of the board's search: the words a file is found by, folded as a visitor's query is
// folded by the search page, and texts set into the index's JSON, which no text can end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace travex {

// The words of `text` (bytes in `code_page`), in UTF-8, folded: lower case, the accented Latin
// letters as their plain letters ("ß" as "ss"), Greek and Cyrillic lower-cased only. A word is a
// run of letters and digits.
std::vector<std::string> folded_words(std::string_view text, int code_page);

// The tokens of `text`: its runs of characters between blanks, each letter folded as in a word
// and every other character kept as it is but " \\ < > &, which are left out (the pieces then
// hold no escape), as a visitor's query is read.
std::vector<std::string> folded_tokens(std::string_view text, int code_page);

// Reads the words (or the tokens) of a text at once, folded into a room of its own that only
// grows.
struct WordReader {
    explicit WordReader(int code_page, bool tokens = false);
    // The words of `text` into `words`, good until the next call.
    void read(std::string_view text);

    std::vector<std::string_view> words;
    // How each byte folds: the UTF-8 it adds to a word, or none where it ends one.
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> size{};
    std::array<char, 256> single{};   // a byte that folds to one byte: that byte, else 0
    std::array<bool, 256> dropped{};  // a byte a token leaves out and goes on after
    std::string room;
};

// Where the UTF-8 character of `text` that begins at `at` ends.
std::size_t character_end(std::string_view text, std::size_t at);

// Where each part of `token` (or of a word of a name) that ends it after its first character and
// has two characters or more begins, into `starts`: a text found inside a token begins one of
// them. A token without a letter (a size, a date) has none: a text without a letter is looked for
// inside every key that begins with no letter, where such a token lies.
void inner_starts(std::string_view token, std::vector<std::size_t>& starts);
// The key of the part of `token` from `start`: a blank, which sorts before every character a
// token holds, then the part.
std::string inner_key(std::string_view token, std::size_t start);

// The folding of the Latin letters that are not ASCII, as a JavaScript object literal from each
// (small) letter to its plain letters, for the page's script to fold a query as the index is.
std::string latin_fold_table();

// The key a file name is looked up by: its characters as UTF-8, those of ASCII in lower case,
// the control bytes left out as a JSON string leaves them.
void append_name_key(std::string& out, std::string_view name, int code_page);

}  // namespace travex
