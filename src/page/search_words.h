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

// Reads the words of texts one at a time, folded into a room of its own that only grows.
struct WordReader {
    explicit WordReader(int code_page);
    // The next word of `text` from `at` as `word`, good until the next call; the place after it,
    // or past the end (text.size() + 1) when none is left.
    std::size_t next(std::string_view text, std::size_t at, std::string_view& word);

    // How each byte folds: the UTF-8 it adds to a word, or none where it ends one.
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> size{};
    std::string room;
};

// The folding of the Latin letters that are not ASCII, as a JavaScript object literal from each
// (small) letter to its plain letters, for the page's script to fold a query as the index is.
std::string latin_fold_table();

// `text` (bytes in `code_page`; 0 for ASCII) as a JSON string in a script: the characters as
// UTF-8, the control bytes a screen would not print left out, and < > & as escapes, so that no
// text can end the script it is in.
void append_json_string(std::string& out, std::string_view text, int code_page);
// The same of text in UTF-8.
void append_json_utf8(std::string& out, std::string_view text);

// The key a file name is looked up by: its characters as UTF-8, those of ASCII in lower case,
// the control bytes left out as a JSON string leaves them.
void append_name_key(std::string& out, std::string_view name, int code_page);

}  // namespace travex
