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

namespace travex {

// A piece of the index: its leaf name, its bytes and their hash.
struct SearchPiece {
    std::string leaf;
    std::string bytes;
    std::uint64_t key = 0;  // the hash of the bytes, which names it
};

// The index of the files of `sources`, in pieces, and what search.htm says of them (as JSON):
// which piece holds which words, names and files, and the areas.
struct SearchIndex {
    std::vector<SearchPiece> pieces;
    std::string data;
};
SearchIndex build_search_index(const ListSources& sources);

// The pieces of the words and names of `sources`, numbered as `areas` says, and what search.htm
// says of them: `data` holds the two members "words" and "names" of its JSON.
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

// A piece holds about this many bytes, so that a query loads little more than it needs. A piece
// of names holds more: a pattern that begins with a wildcard loads them all, and a page loads
// few large scripts sooner than many small ones.
inline constexpr std::size_t kPieceBytes = 64 * 1024;
inline constexpr std::size_t kNamePieceBytes = 128 * 1024;

// A piece of a list of the index, the words' or the names': the first key it holds, and its leaf.
struct PieceRange {
    std::string first;
    std::string leaf;
};
// The data's list of `ranges`, in their order: the first key and leaf of each, as JSON.
void append_piece_ranges(std::string& out, std::span<const PieceRange> ranges);
// Reads such a list at the start of `in` into `ranges`, and moves `in` past it.
bool read_piece_ranges(std::string_view& in, std::vector<PieceRange>& ranges);

// A piece's bytes begin with this call, then its JSON, then the call's end; `search_piece` ends
// the call and names the piece by its bytes, which it takes over rather than copies.
inline constexpr std::string_view kPieceStart = "travexPiece(";
inline constexpr std::string_view kPieceEnd = ");\n";
SearchPiece search_piece(std::string script);

}  // namespace travex
