// search.htm, the board's search page: the search box of every board page, the place of the
// results, what the index holds, and the script that answers a query from the index's pieces.
#pragma once

#include <string>

#include "page/list_pages.h"
#include "page/search_index.h"

namespace travex {

// The page's script, with the folding it shares with the index.
const std::string& search_script();
// search.htm of the files of `sources`, indexed in `index`.
void append_search_page(Text& out, const ListSources& sources, const SearchIndex& index);

}  // namespace travex
