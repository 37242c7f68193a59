/*
 * Builds, cuts and compares texts under one length limit, mapping the case of ASCII letters alone.
 * Both `text_concat` and `append_clean_text` grow their result through `text_append`, which checks
 * the limit before it changes the text. The case functions share `upper` and `lower`: some make or
 * change a text, and the `is_` pair only compares, so it copies nothing.
 */
#include "dos/text.h"

#include <algorithm>

#include "dos/run_stop.h"

namespace travex {

void text_append(Text& text, std::string_view tail) {
    // Needs `text` within the limit already, since the unsigned difference would wrap otherwise.
    // With 32,760 characters held, 7 more fit and 8 raise the error.
    if (tail.size() > kTextLimit - text.size()) raise_error(kIllegalFunctionCall);
    text.append(tail);
}

void text_append(Text& text, char c) {
    text_append(text, std::string_view(&c, 1));
}

Text text_concat(std::string_view a, std::string_view b) {
    Text result(a);
    text_append(result, b);
    return result;
}

Text clean_text(std::string_view text) {
    Text cleaned;
    append_clean_text(cleaned, text);
    return cleaned;
}

// The ends are found before anything is copied, so stripped characters do not count towards the
// limit.
void append_clean_text(Text& out, std::string_view text) {
    // A NUL becomes a space, so NULs count as spaces where the ends are stripped.
    const auto blank = [](char c) { return c == ' ' || c == '\0'; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    const std::size_t start = out.size();
    text_append(out, text.substr(first, last - first));
    // Starts at the old end of `out`, so NULs the caller already had there stay.
    for (std::size_t i = start; i < out.size(); ++i) {
        if (out[i] == '\0') out[i] = ' ';
    }
}

Text text_right(std::string_view text, long n) {
    if (n < 0) raise_error(kIllegalFunctionCall);
    const auto count = static_cast<std::size_t>(n);
    // Also keeps the subtraction below from wrapping when `n` exceeds the length.
    if (count >= text.size()) return Text(text);
    return Text(text.substr(text.size() - count));
}

Text upper_ascii(std::string_view text) {
    Text result(text);
    to_upper_ascii(result);
    return result;
}

Text lower_ascii(std::string_view text) {
    Text result(text);
    to_lower_ascii(result);
    return result;
}

namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

}  // namespace

void to_upper_ascii(Text& text) {
    for (char& c : text) c = upper(c);
}

void to_lower_ascii(Text& text) {
    for (char& c : text) c = lower(c);
}

bool is_upper_ascii_of(std::string_view cased, std::string_view text) {
    // The sizes are compared first because `std::equal` reads `cased` as far as `text` goes. Only
    // `text` is mapped: "AB" passes for "ab", but "ab" does not.
    return cased.size() == text.size() &&
           std::equal(text.begin(), text.end(), cased.begin(),
                      [](char c, char in_case) { return upper(c) == in_case; });
}

bool is_lower_ascii_of(std::string_view cased, std::string_view text) {
    return cased.size() == text.size() &&
           std::equal(text.begin(), text.end(), cased.begin(),
                      [](char c, char in_case) { return lower(c) == in_case; });
}

Text strip_leading_spaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? Text() : Text(text.substr(first));
}

}  // namespace travex
