// search.htm, the board's search page: the search box of every board page, the place of the
// results, what the index holds, and the script that answers a query from the index's pieces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "page/list_pages.h"

namespace travex {

inline constexpr const char* kSearchPage = "search.htm";

// The leaf of the index's piece of `key`: "search-", its 16 hex digits, ".js".
std::string search_piece_leaf(std::uint64_t key);
// Whether `leaf` names a piece of the search's index: "search-", 16 hex digits, ".js".
bool is_search_piece(std::string_view leaf);

// The page's script.
const std::string& search_script();
// search.htm of the files of `sources`, whose index says `data` of itself (its JSON), and
// whose query folds its letters as `fold` (a JSON object) says.
void append_search_page(Text& out, const ListSources& sources, std::string_view data,
                        std::string_view fold);

}  // namespace travex
