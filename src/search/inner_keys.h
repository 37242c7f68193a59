// The keys that find a text inside a token of a file's description: each part of a token that
// ends it after its first character and has three characters or more, written as a blank and the
// part, with the files of every token it ends. A blank sorts before any character a token holds,
// so these keys come first among the index's words, and no token is taken for one.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "search/word_table.h"

namespace travex {

// The inner keys of `tokens` in the order of their text (`keys.order`), and which tokens each
// ends: (the key's place in that order, the token), in that order.
struct InnerKeys {
    WordTable keys;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> of;
};
InnerKeys inner_keys(const WordTable& tokens);

// The files of the next key of `inner`, the union of those of its tokens in `tokens` (sorted),
// into `files`; `at` is where the key's pairs begin in `inner.of`, and moves past them.
void inner_files(const InnerKeys& inner, const WordTable& tokens, std::size_t& at,
                 std::vector<std::uint32_t>& files);

}  // namespace travex
