// The pages that list the files of every published area: the new files of the last days, newest
// first, and all files in area order, split into pages of 5,000 rows above 20,000 files. Both in
// the board page's style, sortable and filtered in the browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page/board_page.h"

namespace travex {

inline constexpr const char* kNewFilesPage = "new.htm";
inline constexpr const char* kAllFilesPage = "all.htm";

// A file of a published area, kept from its area's page for these pages.
struct ListedFile {
    std::size_t area = 0;  // in the areas of the index
    long order = 0;        // in its area's listing
    std::string name;
    std::string href;
    bool missing = false;
    std::int64_t bytes = -1;
    Date date;
    std::int32_t counter = -1;
    std::vector<std::string> lines;  // as the board aligns them, in the code page's bytes
};

ListedFile listed_file(const BoardRow& row, std::size_t area, long order);

// The name of the all-files page `number`, from 1: all.htm, all2.htm, ...
std::string all_files_page(std::size_t number);
// How many all-files pages `files` take.
std::size_t all_files_pages(std::size_t files);

// Writes new.htm in `directory`: the files dated `days` days before `today` or later.
void write_new_files(const Text& directory, const std::vector<IndexArea>& areas,
                     const std::vector<ListedFile>& files, const Date& today, int days,
                     int code_page, const Text& index_link, const std::vector<DosName>& inputs);
// Writes all.htm, and all2.htm and so on, in `directory`, and removes the pages of a larger
// board beyond them.
void write_all_files(const Text& directory, const std::vector<IndexArea>& areas,
                     const std::vector<ListedFile>& files, int code_page, const Text& index_link,
                     const Text& new_link, const std::vector<DosName>& inputs);
// Removes the pages that list the files of every area, for a board that writes them no more.
void remove_new_files(const Text& directory);

}  // namespace travex
