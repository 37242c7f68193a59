// The pages that list the files of every published area: the new files of the last days, newest
// first, and all files in area order, split into pages of 5,000 rows above 20,000 files. Both in
// the board page's style, sortable and filtered in the browser.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "page/board_page.h"
#include "page/templates.h"

namespace travex {

inline constexpr const char* kNewFilesPage = "new.htm";
inline constexpr const char* kAllFilesPage = "all.htm";

// The files of every published area, kept from their areas' pages for these pages: each a
// compact row over one text of their names, links and description lines, so that a board of a
// million files takes about a hundred bytes a file.
struct ListedFiles {
    struct Row {
        std::int64_t bytes = -1;
        std::uint32_t block = 0;  // where its name, link and lines begin in `blocks`
        std::uint32_t at = 0;
        std::uint32_t area = 0;        // in the areas of the index
        std::uint32_t lines_size = 0;  // the description lines, each ended by a line feed
        std::uint32_t href_size = 0;
        std::int32_t counter = -1;
        Date date;
        std::uint16_t name_size = 0;  // a name is a text, at most 32,767 bytes
        std::uint8_t said_size = 0;   // its size and date words: a few bytes
        bool missing = false;
    };
    static_assert(sizeof(Row) <= 40, "a row of a large board takes little room");
    // Neither grows by moving what it holds, so that a large board never holds its rows twice.
    std::deque<Row> rows;
    std::vector<std::string> blocks;

    // Keeps the board's row of a file of the area `area`.
    void add(const BoardRow& row, std::uint32_t area);
    // Forgets every row from `size` rows on, as an area that failed leaves none.
    void truncate(std::size_t size);
    std::string_view name(const Row& row) const { return text_of(row).substr(0, row.name_size); }
    std::string_view href(const Row& row) const {
        return text_of(row).substr(row.name_size, row.href_size);
    }
    std::string_view lines(const Row& row) const {
        return text_of(row).substr(row.name_size + row.href_size, row.lines_size);
    }
    std::string_view said(const Row& row) const {
        return text_of(row).substr(row.name_size + row.href_size + row.lines_size, row.said_size);
    }
    // Where the rows of `area` end, from `first`, where they begin: an area's rows lie together.
    std::size_t area_end(std::uint32_t area, std::size_t first) const {
        while (first < rows.size() && rows[first].area == area) ++first;
        return first;
    }

  private:
    std::string_view text_of(const Row& row) const {
        return std::string_view(blocks[row.block]).substr(row.at);
    }
};

// The name of the all-files page `number`, from 1: all.htm, all2.htm, ...
std::string all_files_page(std::size_t number);
// The rows an all-files page lists, from the first to before the second (page_cuts.h).
using PageCut = std::pair<std::size_t, std::size_t>;

// What the pages of every area's files are made of: the areas of the index, their files, the
// code page of their texts, the links between the pages and the templates.
struct ListSources {
    const std::vector<IndexArea>& areas;
    const ListedFiles& files;
    int code_page = 437;
    Text board_name;
    Text index_link;
    Text new_link;  // empty with no new files' page
    const Template& head;
    const Template& foot;
    std::int64_t fallback = 0;  // the time of a list that shows no file
};

// A board-wide page's time: that of the areas of `shown` (by their place in `sources.areas`),
// each the newest change of its listing and files, as their pages and the index have it; without
// any, `sources.fallback`.
std::int64_t updated_of(const ListSources& sources, const std::vector<bool>& shown);
// The areas that failed this run, whose files the board-wide pages leave out: "2 Games, 5 Art",
// as HTML; empty for none.
Text failed_areas(const ListSources& sources);

// Whether a file of `date` is new on `today`: dated `days` days before it or later, but not more
// than a day after it (a wrong clock or a misread year must not keep a file at the top).
bool is_new_file(const Date& date, const Date& today, int days);
bool dated_after_tomorrow(const Date& date, const Date& today);
// new.htm: the new files, newest first.
void append_new_files(Text& out, const ListSources& sources, const Date& today, int days);
// The all-files page `page`, from 1, of those `cuts` makes.
void append_all_files(Text& out, const ListSources& sources, const std::vector<PageCut>& cuts,
                      std::size_t page);

}  // namespace travex
