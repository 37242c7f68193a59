// A board of files as the search's index reads them, and what the words and names of an index
// find, read back as the search page reads them, so that two indexes of the same files can be
// compared whatever their pieces: among them the last run's index patched and one made anew.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "page/list_pages.h"
#include "page/page_key.h"
#include "search/search_index.h"
#include "search/search_numbers.h"

namespace travex::testing {

// A file of the board, by its area (from 0), name and description, its lines parted by "\n".
struct SearchFile {
    std::uint32_t area;
    std::string name;
    std::string line;
};

// The files of `areas` areas, numbered from 10, their files in the order given (by area).
struct SearchBoard {
    explicit SearchBoard(const std::vector<SearchFile>& files, std::uint32_t areas = 3,
                         int code_page = 437);
    ListSources of() const;
    std::vector<IndexArea> areas;
    ListedFiles listed;
    Template none;
    FileKeys keys;
    int code_page;
};

// A file as the index's numbers lead to it: its area's number and its place there.
using Place = std::pair<long, std::uint32_t>;

// A query of one character finds what its list holds and, as the page reads it, what the keys
// of the recent piece that hold it find: `chars` is both, by the list's key.
struct Found {
    std::map<std::string, std::set<Place>> words;
    std::map<std::string, std::set<Place>> chars;
    std::string signs;  // the characters of the names that are no letter or digit
    std::multiset<std::pair<std::string, Place>> names;  // each name as the page shows it
};

// The first word, character or name that `a` and `b` find otherwise, said, or nothing when none.
std::string first_difference(const Found& a, const Found& b);

// Reads the words, characters and names of `data` (its members "words", "chars" and "names")
// from `pieces`, the files
// of `board` numbered as `areas` says, into `found`. The first fault found, or nothing: a piece
// named but not there or not as the index writes one, a word out of order or outside the range
// the data gives its piece, a name or a number of no file.
std::string read_found(std::string_view data, std::span<const SearchPiece> pieces,
                       std::span<const SearchArea> areas, const SearchBoard& board, Found& found);

// The last run's index of `before` patched for `after`, and one made anew of `after`, each as
// read back; `refused` when the patch is refused, and `made` the pieces the patch made again.
struct Patched {
    bool refused = false;
    std::string fault;  // the first fault of either index
    Found patched, anew;
    std::size_t made = 0;
    SearchIndex index;            // the patched index, its pieces made and kept
    std::vector<SearchArea> now;  // how it numbers the files
};
Patched patch_board(const SearchBoard& before, const SearchBoard& after);

}  // namespace travex::testing
