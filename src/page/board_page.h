// The board page: an area as the board shows it to a caller, for the web, a table of every file
// with its name (linked, or marked missing), date, size, downloads and description; and the
// board's index in the same style.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "page/board_frame.h"
#include "page/stored_names.h"
#include "text/dos_name.h"
#include "text/page_writer.h"

namespace travex {

// One file of the area as the board shows it.
struct BoardRow {
    std::string_view name;       // as listed
    std::string href;            // the link
    bool missing = false;        // the download directory was read and does not hold it
    std::int64_t bytes = -1;     // -1: not known
    Date date;                   // year 0: none
    std::int32_t counter = -1;   // -1: none
    std::int64_t modified = -1;  // the file's own last change, when it is there
    std::span<const DescriptionLine> lines;
};

// The row of `entry`: linked under `base` by its stored spelling, marked missing when the
// download directory was read and does not hold it, and with the file's own date and size where
// the listing gives none.
BoardRow board_row(StoredNames& stored, const Text& base, const Entry& entry);
// The head's summary of the rows (with whether any has a counter, and the newest date); the
// listing changed last at `listing_modified` (-1: unknown).
BoardSummary summarize(const std::vector<BoardRow>& rows, std::int64_t listing_modified);

// Opens the page `name` and writes everything before the rows: the head template when it is
// present, else the built-in head, then the table's start. `inputs` as for the classic page.
TextWriter write_board_head(const DosName& name, const BoardSummary& summary,
                            const std::vector<DosName>& inputs);
void write_board_row(const TextWriter& page, const BoardRow& row, const BoardSummary& summary);
void write_board_tail(const TextWriter& page, const BoardSummary& summary);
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
};

// Writes and commits the board's index under `name`, linking the new and all files' pages
// (when not empty).
void write_board_index(const DosName& name, const std::vector<IndexArea>& areas,
                       std::int64_t updated, int code_page, const Text& new_link,
                       const Text& all_link, const std::vector<DosName>& inputs);

}  // namespace travex
