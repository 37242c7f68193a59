// Texts and the string rules every subsystem cuts, searches and compares with.
// A text is up to 32,767 8-bit characters; NUL is an ordinary character, positions count from 1,
// a search that finds nothing gives 0, and case mapping touches the ASCII letters only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace travex {

using Text = std::string;

inline constexpr std::size_t kTextLimit = 32767;

// Appends `tail` to `text`; a result past the text limit stops the run with 5.
void text_append(Text& text, std::string_view tail);
void text_append(Text& text, char c);
Text text_concat(std::string_view a, std::string_view b);

// The text with its NULs as spaces and without leading or trailing spaces.
Text clean_text(std::string_view text);
// Appends `clean_text` of `text` to `out`, building no text of its own.
void append_clean_text(Text& out, std::string_view text);

Text text_right(std::string_view text, long n);
Text upper_ascii(std::string_view text);
Text lower_ascii(std::string_view text);
// The same case mappings, in the caller's own text.
void to_upper_ascii(Text& text);
void to_lower_ascii(Text& text);
// Whether `cased` is `text` under the same mappings, compared without making either.
bool is_upper_ascii_of(std::string_view cased, std::string_view text);
bool is_lower_ascii_of(std::string_view cased, std::string_view text);
Text strip_leading_spaces(std::string_view text);

}  // namespace travex
