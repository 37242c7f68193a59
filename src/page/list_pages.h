// The pages that list the files of every published area: the new files of the last days, newest
// first, and all files in area order, split into pages of 5,000 rows above 20,000 files. Both in
// the board page's style, sortable and filtered in the browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page/board_page.h"
#include "page/templates.h"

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

// What the pages of every area's files are made of: the areas of the index, their files, the
// code page of their texts, the links between the pages and the templates.
struct ListSources {
    const std::vector<IndexArea>& areas;
    const std::vector<ListedFile>& files;
    int code_page = 437;
    Text index_link;
    Text new_link;  // empty with no new files' page
    const Template& head;
    const Template& foot;
};

// new.htm: the files dated `days` days before `today` or later, newest first.
void append_new_files(Text& out, const ListSources& sources, const Date& today, int days);
// The all-files page `page`, from 1.
void append_all_files(Text& out, const ListSources& sources, std::size_t page);

}  // namespace travex
