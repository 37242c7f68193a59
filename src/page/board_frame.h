// What every board page shares: the built-in head with its style sheet and the links between
// the pages, the head and foot templates with their placeholders, the end of a table of files
// with its sorting script, the cells of dates and sizes, and how sizes and times are shown.
#pragma once

#include <cstdint>
#include <string_view>

#include <vector>
#include "digest/sha256.h"

#include "listing/listing.h"
#include "page/templates.h"

namespace travex {

// What the head of an area's page or of the index says.
struct BoardSummary {
    Text title;       // shown as is (escaped): the area's name, or the page's
    Text board_name;  // in the same code page; empty when the board has none
    long number = 0;  // the area's number; 0 for the index
    long files = 0;
    std::int64_t bytes = 0;    // of the files whose size is known
    std::int64_t updated = 0;  // seconds since 1970, UTC
    Text index_link;           // the way back to the index; empty for a page of its own
    Text new_link;             // the new files' page, and the all files' pages; empty for none
    Text all_link;
    bool search = false;    // the board has a search page, search.htm, beside the index
    int code_page = 437;    // the code page of the title's bytes
    bool counters = false;  // some file of the area has a download counter
    Date newest;            // the newest file's date
    Text feed;              // the board's feed of new files; empty for none
    Text own_feed;          // the feed of this page's own files, when it has one
};

// The head of a board page: `head` with its placeholders when present, else the built-in head
// saying `counts`; then the start of the page's main part, which `append_board_end` ends.
void append_board_head(Text& out, const BoardSummary& summary, const Text& counts,
                       const Template& head);
// Ends the table (with its script when `sortable`), then the foot template or the built-in tail.
void append_board_end(Text& out, const BoardSummary& summary, bool table, bool sortable,
                      const Template& foot);
// A column of a table of files: its class ("f" name, "t" date, "n" number, "a" area, "" text)
// and its heading.
struct Column {
    const char* kind;
    const char* heading;
};
// The search box of a board page, which leads to search.htm with the query.
Text search_form();

// The start of a table of files: the place its filter takes once the script runs (the filter
// says `one` and `many` of its rows, and `hint` of what it matches), the caption (HTML), and the
// head row of `columns`.
void append_table_start(Text& out, const Text& caption, const std::vector<Column>& columns,
                        const char* one, const char* many, const char* hint);

// The ids of the rows of one page: "file-" and the file's name in upper case, every byte outside
// A-Z 0-9 . _ - percent-encoded; the second row of one name gets "-2", the third "-3". The rows
// come in bodies of kRowsPerBody, so that a browser lays out and styles a body off the screen as
// one box (containment applies to a body laid out as a block, not to a table's rows); the
// page's script makes bodies of the same size.
inline constexpr std::size_t kRowsPerBody = 100;
struct RowIds {
    // How often each id was given, by its hash, in a table of open addressing: a page of a
    // million rows makes no allocation per row. Ids stay distinct even if two hashes meet.
    std::vector<std::uint64_t> hashes;  // 0: a free slot
    std::vector<std::uint32_t> counts;
    std::size_t used = 0;
    std::size_t rows = 0;
    Text id;
    // The id of the next row, of `name`.
    const Text& next(std::string_view name);
    // The start tag of the row of `name`.
    void append_row_start(Text& out, std::string_view name);
};

// The cells of a row of files: the name, linked to `href` or marked missing, with `note` (HTML)
// after it; the date; the size, or "missing"; the download counter (-1: none).
void append_name_cell(Text& line, std::string_view name, std::string_view href, bool missing,
                      int code_page, std::string_view note = {});
void append_date_cell(Text& line, const Date& date);
void append_size_cell(Text& line, std::int64_t bytes);
// With `sha256`, the cell's title gives the file's digest, which widens no column.
void append_file_size_cell(Text& line, std::int64_t bytes, bool missing,
                           const Digest* sha256 = nullptr);
void append_counter_cell(Text& line, std::int32_t counter);
// The start of a description cell. A cell with a line of kWideLine characters or more may be
// wider than a phone: its lines keep their columns and scroll in the cell, which the keyboard can
// reach.
inline constexpr std::size_t kWideLine = 40;
void append_description_start(Text& out, bool wide);
// Adds a line of a description cell, ending the one before it, so that every description line is
// a line of the page.
void append_cell_line(Text& out, std::string_view text, bool first, int code_page);
// "YYYY-MM-DD HH:MM UTC".
Text updated_text(std::int64_t seconds);
Text files_text(long files);

// A size as the board shows it: "N B" below 1,000 bytes, "N KB" up to 1,000 KB, else megabytes
// to a tenth.
Text size_text(std::int64_t bytes);
void append_size_text(Text& out, std::int64_t bytes);
// `n` in decimal.
void append_number(Text& out, std::int64_t n);
// A date as "YYYY-MM-DD".
Text date_text(const Date& date);
void append_date_text(Text& out, const Date& date);
Date date_of_time(std::int64_t seconds);

}  // namespace travex
