// The board page: an area as the board shows it to a caller, for the web, a table of every file
// with its name (linked, or marked missing), date, size, downloads and description; and the
// board's index in the same style.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/contents.h"
#include "listing/listing.h"
#include "page/board_frame.h"
#include "page/templates.h"

namespace travex {

// One file of the area as the board shows it.
struct BoardRow {
    std::string_view name;       // as listed
    std::string_view said;       // the size and date words as listed
    std::string href;            // the link
    bool missing = false;        // the download directory was read and does not hold it
    std::int64_t bytes = -1;     // -1: not known
    Date date;                   // year 0: none
    std::int32_t counter = -1;   // -1: none
    std::int64_t modified = -1;  // the file's own last change, when it is there
    std::span<const DescriptionLine> lines;
    std::string_view colours;        // the lines with their colour codes, for a DIZ in colour
    const Digest* sha256 = nullptr;  // the file's digest; null for none
    // What the file holds when it is an archive, and the page that lists it; null for no archive.
    const Contents* contents = nullptr;
    std::string contents_page;
};

// The head's summary of the rows (with whether any has a counter, and the newest date); the
// listing changed last at `listing_modified` (-1: unknown), and without any time it is
// `fallback`.
BoardSummary summarize(const std::vector<BoardRow>& rows, std::int64_t listing_modified,
                       std::int64_t fallback);

// Everything before the rows: the head, then the table's start, or the note of an empty area.
void append_area_head(Text& out, const BoardSummary& summary, const Template& head);
void append_area_row(Text& out, const BoardRow& row, const BoardSummary& summary, RowIds& ids);
void append_area_tail(Text& out, const BoardSummary& summary, const Template& foot);
// A description line as the board aligns it: without its marker and the blanks around it.
std::string_view board_text(const DescriptionLine& line);

// One area in the board's index.
struct IndexArea {
    long number = 0;
    Text name;
    Text page;  // relative to the index
    long files = 0;
    std::int64_t bytes = 0;
    Date newest;               // year 0: none
    std::int64_t updated = 0;  // the newest change of its listing and files
    // Why the area's page is the one an earlier run left, saying since when; empty for a page
    // this run wrote.
    Text stale;
};

// The board's index: its areas, when it changed last, and its links to the new and all files'
// pages (none when empty).
struct BoardIndex {
    const std::vector<IndexArea>& areas;
    std::int64_t updated = 0;
    int code_page = 437;
    Text board_name;  // titles the index; "File areas" when empty
    Text new_link;
    Text all_link;
};
void append_index(Text& out, const BoardIndex& index, const Template& head, const Template& foot);

}  // namespace travex
