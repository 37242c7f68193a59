// Texts set into JSON in a page's script, which no text can end, and read back: the board's
// data, its search's index and the manifest's records of it.
#pragma once

#include <string>
#include <string_view>

namespace travex {

// `text` (bytes in `code_page`; 0 for ASCII) as a JSON string in a script: the characters as
// UTF-8, the control bytes a screen would not print left out, and < > & as escapes, so that no
// text can end the script it is in.
void append_json_string(std::string& out, std::string_view text, int code_page);
// The same of text in UTF-8.
void append_json_utf8(std::string& out, std::string_view text);
// The same without the quotes: the characters of a string of several texts.
void append_json_text(std::string& out, std::string_view text);

// Reads the JSON string `in` begins with, as the two above write one, into `out` (in UTF-8), and
// moves `in` past it; false for any other text.
bool read_json_string(std::string_view& in, std::string& out);
// Moves `in` past the JSON string it begins with, without reading what the string says: to the
// first quote no backslash escapes; false when there is none.
bool skip_json_string(std::string_view& in);

}  // namespace travex
