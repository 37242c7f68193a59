// The search's words and names after a small change, made from the last run's pieces: files added
// at the ends of areas change only the pieces their words and names fall in, and an area changed
// otherwise has its files taken out of every piece and entered again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "page/list_pages.h"
#include "page/page_key.h"
#include "search/search_index.h"

namespace travex {

// The numbers of the files of an area the patch changes, from `from` to before `to`: its files
// added at its end, whose numbers below stay (`keep`), or all its files, taken out of every piece
// and entered again.
struct PatchSpan {
    std::uint32_t from = 0, to = 0;
    bool keep = false;
};
// What the patch changes in one list of the index, the words' or the names': the list's pieces
// as the last run's data gives them, the spans of numbers it changes (in their order), and by
// piece, what the files entered give it: a word or a name's key, with the number of its file. An
// area whose files changed in their descriptions alone has a span in the words only.
struct PatchedList {
    struct Added {
        std::string key;
        std::uint32_t number = 0;
    };
    std::vector<PieceRange> ranges;
    std::vector<PatchSpan> spans;
    std::vector<std::vector<Added>> added;
};
// The words of files added at the ends of areas go into a piece of their own, the recent piece,
// rather than among the words they fall between, so that an upload changes that one piece of
// the words alone (every key inside a token of its description would fall elsewhere); the
// pieces are made anew, and the recent piece goes, once it would pass a piece's size. The page
// looks each word up in it as in the pieces its range gives.
struct WordsPatch {
    PatchedList words, chars, names;  // the characters' lists change where the words do
    std::string signs;                // those of the names, and of those entered
    std::string recent;               // the last run's recent piece, if any
    std::vector<PatchedList::Added> recent_added;  // in the order of their keys, then numbers
    std::vector<std::string> leaves;               // the pieces that may change, each once
};

// The items of the JSON array of a last run's piece, `bytes`, between its brackets, into `items`;
// false when the bytes are not a piece as `search_piece` makes one.
bool piece_items(std::string_view bytes, std::string_view& items);

// Whether `sources` (whose files are `files`), numbered as `now`, differs from what the last run
// made its words and names of (`before`, whose data is `data`) in few enough files to patch its
// pieces: files added at the ends of areas, and the whole of each area that changed otherwise
// (every piece may then hold its files); then `patch` holds what changes, and where.
bool plan_words_patch(WordsPatch& patch, std::string_view data, const ListSources& sources,
                      const FileKeys& files, std::span<const SearchArea> before,
                      std::span<const SearchArea> now);
// The pieces `patch` changes, made from the last run's `bytes` of them (in the order of
// `patch.leaves`), into `out`, with the data's words and names, and the leaves of every piece
// the data names, made or kept, into `named`; false when a piece is not as the index writes one,
// or would grow by more than a quarter of a piece's size, and the pieces are to be made anew.
bool apply_words_patch(const WordsPatch& patch, std::span<const std::string> bytes,
                       SearchIndex& out, std::vector<std::string>& named);

}  // namespace travex
