// What a board page is made of, as one number: every value handed to its renderer, with the
// program's version, hashed. Pages of equal numbers are the same bytes, so that a page whose
// number is the one recorded for it, and which is still the file recorded, needs no rendering.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "page/board_page.h"
#include "page/list_pages.h"
#include "page/templates.h"

namespace travex {

std::uint64_t area_page_key(const BoardSummary& summary, const std::vector<BoardRow>& rows,
                            const Template& head, const Template& foot);
std::uint64_t index_key(const BoardIndex& index, const Template& head, const Template& foot);
// What the files of `sources` are made of, each text hashed once a run for all the keys below:
// by file, what a hit of the search shows (its name, link, first description line, size,
// downloads and date), its name with all its description lines, and its name; and the names and
// lines of all files in their order, which the search's words and names are made of.
struct FileKeys {
    std::vector<std::uint64_t> hits;
    std::vector<std::uint64_t> texts;
    std::vector<std::uint64_t> names;
    std::uint64_t words = 0;
};
FileKeys file_keys(const ListSources& sources);
// Each page of all files of `sources` (whose files are `files`): what it shows of the board (its
// links, templates and the areas' names, pages and failures), its own files, and when the areas
// they are in last changed; so that a changed file renders again only the page that lists it.
std::vector<std::uint64_t> all_files_keys(const ListSources& sources, const FileKeys& files,
                                          const std::vector<PageCut>& cuts);
// What the board-wide pages are made of beyond the day: the pages of all files (their
// `all_files_keys`), which hold every file, and the rest of what the index tells of each area;
// once a run, for the keys below.
std::uint64_t sources_key(const ListSources& sources, std::span<const std::uint64_t> all_files);
// The new files' page, made at `today` of `sources` (a `sources_key`) with `days`.
std::uint64_t new_files_key(std::uint64_t sources, const Date& today, int days);
// search.htm and its index, whose page has `script`.
std::uint64_t search_key(std::uint64_t sources, std::string_view script);
// The search's rows of one area, the files `first` to `end` of `files`, in `code_page`, as a page
// of `script` reads them: what the pieces that hold them are made of, which names them.
std::uint64_t search_rows_key(const FileKeys& files, std::size_t first, std::size_t end,
                              int code_page, std::string_view script);
// The search's pieces of words and names of `files`, in `code_page`, as a page of `script` reads
// them: what they are made of.
std::uint64_t search_words_key(const FileKeys& files, int code_page, std::string_view script);
// What one area's files give the search's words and names of a page of `script`, in
// `code_page`, from their `keys`: their `FileKeys::texts` (names and lines), or their
// `FileKeys::names` for what they give the names alone.
std::uint64_t search_area_key(std::span<const std::uint64_t> keys, int code_page,
                              std::string_view script);
// The piece `n` of the rows of `rows` (a `search_rows_key`).
std::uint64_t search_rows_piece_key(std::uint64_t rows, std::size_t n);
// An area's contents page: what its area page is made of (`area`, an `area_page_key`) and the
// states of its archives' files, which decide what they hold.
std::uint64_t contents_page_key(std::uint64_t area, std::span<const std::int64_t> states);
// An area's data: what its area page is made of (`area`, an `area_page_key`), which holds all the
// data shows, and the leaf of that page, which the data names.
std::uint64_t area_data_key(std::uint64_t area, std::string_view page);
// A text of any length by its bytes alone: what names a piece of the search's index.
std::uint64_t bytes_key(std::string_view bytes);
// A key as the names of pieces and the manifest write it: 16 hexadecimal digits.
std::string key_text(std::uint64_t key);

}  // namespace travex
