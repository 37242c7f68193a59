// The index of the board's search: the words and names of every published file, written as
// pieces of JavaScript beside the pages, each named by its content, which search.htm loads as a
// query needs them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "page/list_pages.h"
#include "page/page_key.h"
#include "page/search_page.h"
#include "search/search_numbers.h"
#include "search/search_pieces.h"

namespace travex {

// The index of the files of `sources`, in pieces, and what search.htm says of them (as JSON):
// which piece holds which words, names and files, and the areas.
struct SearchIndex {
    std::vector<SearchPiece> pieces;
    std::string data;
};
SearchIndex build_search_index(const ListSources& sources);

// The pieces of the words and names of `sources`, numbered as `areas` says, and what search.htm
// says of them: `data` holds the members "words", "chars" and "names" of its JSON.
SearchIndex search_words_index(const ListSources& sources, std::span<const SearchArea> areas);
// Each area's pieces of rows, as `sources.areas` has the areas (none for an area left out), named
// and keyed by what they are made of (`files`), so that a run can tell the pieces it has before
// it makes them; their bytes are empty.
std::vector<std::vector<SearchPiece>> row_pieces(const ListSources& sources, const FileKeys& files);
// The rest of the index of `sources` beside its words and names, whose data is `words` (from
// `search_words_index` or a patch of an earlier run's, numbered as `areas` says): the pieces of
// the areas' rows, named as `rows` names them, those of an area that `kept` marks left as an
// earlier run made them and not made again; and the whole data.
SearchIndex build_search_index(const ListSources& sources, std::string_view words,
                               std::span<const SearchArea> areas,
                               const std::vector<std::vector<SearchPiece>>& rows,
                               const std::vector<bool>& kept);

}  // namespace travex
