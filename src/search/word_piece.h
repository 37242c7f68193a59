// The pieces of the search's index patched in place. A words piece: its words read one at a time,
// their files changed in a patch's spans, new words entered in their order, and the words that
// do not change copied as they were, a run at a time. A names piece: its names kept or taken
// out, and new ones put at its end.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_patch.h"

namespace travex {

// The items of a words piece, `body` (between its brackets), with each word's files changed in
// every span of `spans` (where files are taken out, and those of `added` put in), and the words
// of `added` (in the order of their words, then numbers) entered where they are not yet, into
// `json`, after what it holds; a word left with no file goes. Each word's steps are read only as
// far as its last span goes. `changed` says whether any of it did, `largest` the bytes of its
// largest word with its steps; false when the piece is not as the index writes one.
bool patch_word_piece(std::string_view body, const std::vector<PatchedList::Added>& added,
                      std::span<const PatchSpan> spans, std::string& json, bool& changed,
                      std::size_t& largest);

// A names piece (the keys of its names, parted by blanks, then their files' numbers) with the
// names of the numbers the spans of `spans` take out left out (when `dropping`: any takes files
// out), and those of `added` put at its end (the page reads every name of a piece it loads, in
// any order).
bool patch_name_piece(std::string_view body, const std::vector<PatchedList::Added>& added,
                      std::span<const PatchSpan> spans, bool dropping, std::string& json,
                      bool& changed);

}  // namespace travex
