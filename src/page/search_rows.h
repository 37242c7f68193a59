// The rows of the search's hits as its index holds them: each area's files, kFilesPerPiece to a
// piece, with what a hit shows of each.
#pragma once

#include <cstddef>

#include "page/list_pages.h"
#include "page/search_index.h"

namespace travex {

inline constexpr std::size_t kFilesPerPiece = 250;

// The areas of `sources` whose files are published into the data of `index`, each with the
// pieces of its files' rows.
void add_file_pieces(const ListSources& sources, SearchIndex& index);

}  // namespace travex
