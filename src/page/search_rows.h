// The rows of the search's hits as its index holds them: each area's files, kFilesPerPiece to a
// piece, with what a hit shows of each; and the names as links and ids make them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "page/list_pages.h"
#include "page/search_index.h"

namespace travex {

inline constexpr std::size_t kFilesPerPiece = 250;

// The areas of `sources` into the data of `index`, each with the pieces of its files' rows, and
// the areas that failed, by name.
void add_file_pieces(const ListSources& sources, SearchIndex& index);

// Whether a name is the same bytes in a link, an id and the page's text: letters, digits, . _ -.
bool plain(std::string_view name);
// The name with its ASCII letters in upper or lower case.
std::string ascii_case(std::string_view name, bool upper);

}  // namespace travex
