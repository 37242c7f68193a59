// How the search's index numbers each area's files from one run to the next, and its words and
// names after files were added at the ends of areas and nothing else changed: only the last run's
// pieces that the new files' words and names fall in are made again, from their bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "page/list_pages.h"
#include "page/page_key.h"
#include "page/search_index.h"

namespace travex {

// The areas of `sources` numbered as `before` numbered them, when it has the same areas in the
// same order and each area's files fit; else anew, with room after each area for more.
std::vector<SearchArea> search_areas(const ListSources& sources, const FileKeys& files,
                                     std::span<const SearchArea> before);

// What the added files give one list of the index, the words' or the names': the list's pieces
// as the last run's data gives them, and by piece, what falls in it: a word, or a name's key and
// its name as JSON, with the number of its file.
struct PatchedList {
    struct Added {
        std::string key;
        std::string json;  // the names' only
        std::uint32_t number = 0;
    };
    std::vector<PieceRange> ranges;
    std::vector<std::vector<Added>> added;
};
struct WordsPatch {
    PatchedList words, names;
    std::vector<std::string> leaves;  // the pieces that take something, each once
};

// Whether `sources` (whose files are `files`), numbered as `now`, differs from what the last run
// made its words and names of (`before`, whose data is `data`) only by files added at the ends
// of areas, few enough to add piece by piece; then `patch` holds what they add, and where.
bool plan_words_patch(WordsPatch& patch, std::string_view data, const ListSources& sources,
                      const FileKeys& files, std::span<const SearchArea> before,
                      std::span<const SearchArea> now);
// The pieces `patch` changes, made from the last run's `bytes` of them (in the order of
// `patch.leaves`), into `out`, with the data's words and names; false when a piece is not as the
// index writes one, or would grow past twice a piece's size, and the pieces are to be made anew.
bool apply_words_patch(const WordsPatch& patch, std::span<const std::string> bytes,
                       SearchIndex& out);

}  // namespace travex
