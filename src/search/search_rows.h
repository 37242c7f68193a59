// The rows of the search's hits as its index holds them: each area's files, kFilesPerPiece to a
// piece, with what a hit shows of each.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "page/list_pages.h"
#include "search/search_index.h"

namespace travex {

inline constexpr std::size_t kFilesPerPiece = 250;

// The areas of `sources` whose files are published into the data of `index`, each numbered as
// `areas` says, with the pieces of its files' rows, which `rows` names; those of the areas `kept`
// marks are not made.
void add_file_pieces(const ListSources& sources, std::span<const SearchArea> areas,
                     const std::vector<std::vector<SearchPiece>>& rows,
                     const std::vector<bool>& kept, SearchIndex& index);

}  // namespace travex
