/*
 * Writes texts as JSON strings and reads them back. The writers all end in append_json_characters,
 * given the characters of a code page or, for text already in UTF-8, none. The readers take a view
 * by reference and move it past the closing quote on success, so that calls can follow one another
 * through a longer text. The escapes read_json_string accepts include each one the writers make,
 * so a change to the writers must be matched there.
 */
#include "page/json_text.h"

#include <array>
#include <cstdio>

#include "page/code_page.h"
#include "page/html.h"

namespace travex {

namespace {

// The bytes a JSON string in a script holds as they are.
constexpr std::array<bool, 256> kPlainJson = [] {
    // Control bytes, 127 and those from 128 up stay false, so that they end a run and are decided
    // one by one.
    std::array<bool, 256> plain{};
    for (int b = 0x20; b < 0x7F; ++b)
        plain[b] = b != '"' && b != '\\' && b != '<' && b != '>' && b != '&';
    return plain;
}();

// `text` as the characters of a JSON string, without its quotes: bytes of 128 and above through
// `characters` if given, else as they are.
void append_json_characters(std::string& out, std::string_view text,
                            const std::array<char16_t, 128>* characters) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t plain = at;  // bytes that go as they are, at once
        while (plain < text.size() && kPlainJson[static_cast<unsigned char>(text[plain])]) ++plain;
        out.append(text.substr(at, plain - at));
        if (plain == text.size()) break;
        const auto b = static_cast<unsigned char>(text[plain]);
        // Past the byte that ended the run, which the branches below deal with alone.
        at = plain + 1;
        if (b >= 0x80) {
            if (characters != nullptr) {
                append_utf8(out, (*characters)[b - 0x80]);
            } else {
                out += static_cast<char>(b);
            }
        } else if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == '<' || b == '>' || b == '&') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            out += escape;
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == static_cast<unsigned char>(kEllipsis)) {
            // A byte that matches no branch, such as a line feed, another control byte or 127,
            // adds nothing.
            out += "\u2026";
        }
    }
}

void append_json(std::string& out, std::string_view text,
                 const std::array<char16_t, 128>* characters) {
    out += '"';
    append_json_characters(out, text, characters);
    out += '"';
}

}  // namespace

void append_json_string(std::string& out, std::string_view text, int code_page) {
    append_json(out, text, &characters_of(code_page));
}

void append_json_utf8(std::string& out, std::string_view text) {
    append_json(out, text, nullptr);
}

void append_json_text(std::string& out, std::string_view text) {
    append_json_characters(out, text, nullptr);
}

// `in` moves only on success, while `out` is cleared once the opening quote is seen and may hold
// part of the text when the result is false.
bool read_json_string(std::string_view& in, std::string& out) {
    if (in.empty() || in[0] != '"') return false;
    out.clear();
    for (std::size_t at = 1; at < in.size();) {
        const char c = in[at++];
        if (c == '"') {
            in.remove_prefix(at);
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (at == in.size()) return false;
        const char escaped = in[at++];
        if (escaped == '"' || escaped == '\\' || escaped == '/') {
            out += escaped;
        } else if (escaped == 't') {
            out += '\t';
        } else if (escaped == 'u' && at + 4 <= in.size()) {
            char32_t code = 0;
            for (const char digit : in.substr(at, 4)) {
                const int value = digit >= '0' && digit <= '9'   ? digit - '0'
                                  : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                                                                 : -1;
                if (value < 0) return false;
                // The digits "003c" give 0, 0, 3 and then 3 * 16 + 12 = 60, which is "<".
                code = code * 16 + static_cast<char32_t>(value);
            }
            if (code >= 0xD800 && code <= 0xDFFF) return false;  // the index writes none
            // Four digits make at most 0xFFFF, which is as far as append_utf8 reaches.
            append_utf8(out, code);
            at += 4;
        } else {
            return false;
        }
    }
    return false;
}

bool skip_json_string(std::string_view& in) {
    if (in.empty() || in[0] != '"') return false;
    // Taken off before the search, so a string without an end leaves `in` short of its opening
    // quote.
    in.remove_prefix(1);
    for (std::size_t at = 0;; ++at) {
        at = in.find('"', at);
        if (at == std::string_view::npos) return false;
        // Backslashes pair up from the left, so an even count before the quote leaves it unescaped
        // and it ends the string; after an odd count the last one escapes it and the search goes
        // on behind it.
        std::size_t backslashes = 0;
        while (backslashes < at && in[at - 1 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 0) {
            in.remove_prefix(at + 1);
            return true;
        }
    }
}

}  // namespace travex
