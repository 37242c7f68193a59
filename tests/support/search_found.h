// What the words and names of a search index find, read back as the search page reads them, so
// that two indexes of the same files can be compared whatever their pieces.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "page/search_index.h"
#include "page/search_numbers.h"

namespace travex::testing {

// A file as the index's numbers lead to it: its area's number and its place there.
using Place = std::pair<long, std::uint32_t>;

struct Found {
    std::map<std::string, std::set<Place>> words;
    std::multiset<std::pair<std::string, Place>> names;  // each name as the page shows it
    bool operator==(const Found&) const = default;
};

// Reads the words and names of `data` (its members "words" and "names") from `pieces`, the files
// numbered as `areas` says, into `found`; `keys` gives each name as the page shows it its key.
// The first fault found, or nothing: a piece named but not there or not as the index writes one,
// a word out of order or outside the range the data gives its piece, a number of no file.
std::string read_found(std::string_view data, std::span<const SearchPiece> pieces,
                       std::span<const SearchArea> areas,
                       const std::map<std::string, std::string>& keys, Found& found);

}  // namespace travex::testing
