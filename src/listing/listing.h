// The area's listing read once, as one snapshot: each entry made a value with its name, its size
// and date words, its download counter and its description lines, and the file's state kept, so
// that a listing that changes before its page is done is never published.
#pragma once

#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_name.h"
#include "dos/text.h"
#include "host/status.h"
#include "io/reader.h"
#include "io/run_state.h"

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

// Blank when nothing but spaces and tabs; continuation when the first other character is "+" or
// "|"; indented when the line starts with a space or tab otherwise; entry when the line starts with
// a letter, digit, "_", "#" or "$", or "!" and one of those; else comment. An indented line right
// after an entry or its description lines belongs to that description; elsewhere it is a comment.
LineClass classify_line(std::string_view line);

// A calendar date; year 0 for none.
struct Date {
    std::int16_t year = 0;
    std::int8_t month = 0;
    std::int8_t day = 0;
    auto operator<=>(const Date&) const = default;  // by year, month, day
};

// How an area's listing writes its dates: 0 MM/DD/YY, 1 YY/MM/DD, 2 DD/MM/YY.
inline constexpr int kMonthDayYear = 0;

// A date word: three groups of digits joined by one kind of separator ("/", "-", or "." only
// when a group has four digits) that is a real date in `date_format`, or, when the first group
// has four digits, as year-month-day. Years of two digits are 1980 to 2079.
bool read_date_word(std::string_view word, int date_format, Date& date);
// A word of three digit groups that is a real date in one of the three formats at least.
bool is_date_word(std::string_view word);
inline constexpr const char* kDateFormatNames[] = {"MM/DD/YY", "YY/MM/DD", "DD/MM/YY"};

// An entry line taken apart. After the name may come the board's size and date words
// (`words`): at most one word of digits and one date word (`is_date_word`), in either order, the
// next word beginning the description. They are taken as such when they hold a date word or a
// download counter "[n]" follows them; the description then starts after the counter less one
// space, or after the words and their blanks. Otherwise the description starts after the name and
// its blanks, and `words` is empty. A date word that is no date in `date_format` gives no date.
struct EntryLine {
    std::string_view name;
    std::string_view words;
    std::int32_t counter = -1;  // -1 when there is none
    std::int64_t size = -1;     // -1 when the words hold none
    Date date;
    bool date_misfit = false;  // the date word is a date only in another format
    std::string_view description;
};
EntryLine split_entry_line(std::string_view line, int date_format = kMonthDayYear);
// The page line of a continuation line: after the first "+" of a "+" line; a "|" line whole.
std::string_view continuation_text(std::string_view line);
// The page line of an indented description line: without its leading spaces and tabs.
std::string_view indented_text(std::string_view line);

// How a description line was marked in the listing.
enum class LineMark : char { first, plus, bar, indented };

// A description line as the classic page gets it, and how it was marked. As small as a view, so
// that a million rows take little more than their text.
struct DescriptionLine {
    const char* data = nullptr;
    std::uint32_t size = 0;
    LineMark mark = LineMark::first;
    std::string_view text() const { return {data, size}; }
};

// The texts of description lines, for what compares them.
inline std::vector<std::string> texts_of(std::span<const DescriptionLine> lines) {
    std::vector<std::string> texts;
    for (const DescriptionLine& line : lines) texts.emplace_back(line.text());
    return texts;
}

// One row of the page: a file of the listing, in views of the listing's own text.
struct Entry {
    std::string_view name;   // as listed, case kept
    std::string_view words;  // the size and date words as the line has them
    std::int64_t size = -1;
    std::int32_t counter = -1;
    Date date;
    std::span<const DescriptionLine> lines;
};

// The listing of one area as it was read. Its entries view its own text, so it is neither
// copied nor moved.
struct Listing {
    Listing() = default;
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    DosName name;  // as the name rules give it
    // The listing was not there, nor perhaps its directory: the host's answer to its open.
    bool absent = false;
    host::HostStatus absence;
    std::vector<Text> text;              // the lines of the entries as read, in blocks
    std::vector<DescriptionLine> lines;  // the description lines of all entries, in order
    std::vector<Entry> entries;          // in listing order
    bool has_state = false;              // a regular file: `state` is what it was when read
    FileState state;
};

// The most bytes a listing may hold: a longer one stops the run with 14.
inline constexpr std::uint64_t kListingLimit = std::uint64_t{1} << 30;

// Reads the listing at `path` once, whole, with writers kept out while it is open; its dates are
// written in `date_format`. A listing that is not there stops the run, unless `absent_allowed`:
// then it is left empty and `absent`.
void scan_listing(RunState& run, const Text& path, int date_format, Listing& listing,
                  bool absent_allowed = false);
// The stop of an absent listing, as its open would have raised it.
[[noreturn]] void raise_absent(RunState& run, const Listing& listing);
// Ends the run with a fatal end when the listing's name no longer leads to the file that was
// read, or that file was written or changed since. A FIFO or device has nothing to compare.
void check_unchanged(RunState& run, const Listing& listing);

}  // namespace travex
