// The area's listing: the scan that collects the name of every entry line with where the line
// starts, and the reread that fetches one entry's description and continuation lines.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace travex {

// What splits a listing line: spaces and tabs alike. The finds run over every line of the
// listing, so they are plain loops rather than find_first_of, which asks memchr per character.
inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
// The first blank at or after `from`, or npos.
inline std::size_t find_blank(std::string_view line, std::size_t from = 0) {
    for (std::size_t i = from; i < line.size(); ++i) {
        if (is_blank(line[i])) return i;
    }
    return std::string_view::npos;
}
// The first character at or after `from` that is no blank, or npos.
inline std::size_t find_nonblank(std::string_view line, std::size_t from = 0) {
    for (std::size_t i = from; i < line.size(); ++i) {
        if (!is_blank(line[i])) return i;
    }
    return std::string_view::npos;
}

enum class LineClass { blank, continuation, entry, indented, comment };

struct NameTable {
    std::vector<Text> names;             // slot i is names[i - 1]
    std::vector<std::uint64_t> offsets;  // where slot i's entry line starts in the listing
    long count() const { return static_cast<long>(names.size()) + 1; }  // the next free slot
};

// Blank when nothing but spaces and tabs; continuation when the first other character is "+" or
// "|"; indented when the line starts with a space or tab otherwise; entry when the line starts with
// a letter, digit, "_", "#" or "$", or "!" and one of those; else comment. An indented line right
// after an entry or its description lines belongs to that description; elsewhere it is a comment.
LineClass classify_line(std::string_view line);
// The name of an entry line: everything before its first space or tab.
std::string_view entry_name(std::string_view line);
// The description on an entry line: after a download counter that follows the name (and any size
// and date words) less one space, otherwise after the name and its spaces.
std::string_view first_description(std::string_view line);
// The page line of a continuation line: after the first "+" of a "+" line; a "|" line whole.
std::string_view continuation_text(std::string_view line);
// The page line of an indented description line: without its leading spaces and tabs.
std::string_view indented_text(std::string_view line);

void scan_listing(const Text& path, NameTable& table);

// The description lines of one row. Their storage is kept from one row to the next, so that the
// rows of a large listing cost no allocation.
struct Description {
    std::vector<Text> lines;  // the first `count` are this row's
    std::size_t count = 0;
    Text line;  // the listing line read last
    void add(std::string_view text);
};

// The description lines of `slot`, read from that slot's own entry line in the listing at
// `path`. When the listing no longer holds that line, the run stops with a fatal end.
void read_description(const Text& path, const NameTable& table, long slot, Description& out);

}  // namespace travex
