// A FILE_ID.DIZ as the board's screen showed it: ten lines of 45 characters, and its colours.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "archive/contents.h"

namespace travex {

namespace {

// A character of a description as the board's screen shows it, with the colour codes (SGR
// sequences, "\x1B[1;33m") that come before it.
struct ScreenCell {
    char c;
    std::string codes;
};
using ScreenLine = std::vector<ScreenCell>;

// The length of the sequence the escape at `at` begins: a control sequence (ESC [, parameters,
// a final byte) or ESC and one byte. `sgr` says whether it sets colours.
std::size_t escape_length(std::string_view text, std::size_t at, bool& sgr) {
    sgr = false;
    if (at + 1 >= text.size()) return 1;
    if (text[at + 1] != '[') return 2;
    std::size_t end = at + 2;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20 &&
           static_cast<unsigned char>(text[end]) < 0x40) {
        ++end;
    }
    if (end == text.size()) return end - at;
    sgr = text[end] == 'm';
    return end + 1 - at;
}

// The lines of a DIZ as a screen shows them: colour codes kept before the character they
// colour, other escape sequences and Avatar's codes (^V and its arguments, ^Y and its two)
// dropped, a TAB to the next 8-column stop, other control bytes dropped.
std::vector<ScreenLine> screen_lines(std::string_view diz, bool& coloured) {
    std::vector<ScreenLine> lines(1);
    std::string codes;  // waiting for the next character
    for (std::size_t at = 0; at < diz.size(); ++at) {
        const char c = diz[at];
        const auto b = static_cast<unsigned char>(c);
        if (c == '\n' || (c == '\r' && (at + 1 == diz.size() || diz[at + 1] != '\n'))) {
            lines.emplace_back();
        } else if (c == '\x1B') {
            bool sgr = false;
            const std::size_t length = escape_length(diz, at, sgr);
            if (sgr) {
                codes.append(diz.substr(at, length));
                coloured = true;
            }
            at += length - 1;
        } else if (c == '\x16') {
            const char command = at + 1 < diz.size() ? diz[at + 1] : '\0';
            at += command == '\x01' ? 2 : command == '\x08' ? 3 : 1;
        } else if (c == '\x19') {
            at += 2;
        } else if (c == '\t') {
            do {
                lines.back().push_back({' ', std::exchange(codes, {})});
            } while (lines.back().size() % 8 != 0);
        } else if (b >= 0x20 && b != 0x7F) {
            lines.back().push_back({c, std::exchange(codes, {})});
        }
    }
    return lines;
}

}  // namespace

std::string description_text(std::string_view diz, char ellipsis, std::string* colours) {
    constexpr std::size_t kLines = 10, kWidth = 45;
    bool coloured = false;
    std::vector<ScreenLine> lines = screen_lines(diz, coloured);
    for (ScreenLine& line : lines) {
        while (!line.empty() && line.back().c == ' ') line.pop_back();
    }
    // The codes of a line left empty colour the next one, as on the screen.
    const auto blank = [](const ScreenLine& line) { return line.empty(); };
    while (!lines.empty() && blank(lines.back())) lines.pop_back();
    std::size_t first = 0;
    while (first < lines.size() && blank(lines[first])) ++first;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
    const bool more = lines.size() > kLines;
    if (more) lines.resize(kLines);
    std::string text, screen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ScreenLine& line = lines[i];
        if (line.size() > kWidth || (more && i + 1 == lines.size())) {
            line.resize(std::min(line.size(), kWidth - 1));
            line.push_back({ellipsis, {}});
        }
        for (const ScreenCell& cell : line) {
            text += cell.c;
            screen += cell.codes;
            screen += cell.c;
        }
        text += '\n';
        screen += '\n';
    }
    if (colours != nullptr) *colours = coloured ? screen : std::string();
    return text;
}

}  // namespace travex
