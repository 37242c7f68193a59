// The keys that find a text inside a token of a file's description or a word of its name: each
// part of one that ends it after its first character and has two characters or more, written as a
// blank and the part, with the files of every token and word it ends. A blank sorts before any
// character a token holds, so these keys come first among the index's words, and no token is
// taken for one; and no such part is taken for a whole word where a query's words are ranked.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "search/word_table.h"

namespace travex {

// The inner keys of `tokens` and `names` in the order of their text (`keys.order`), and which
// tokens and words each ends: (the key's place in that order, the token, or the word with
// kOfName), in that order.
inline constexpr std::uint32_t kOfName = 1u << 31;
struct InnerKeys {
    WordTable keys;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> of;
};
InnerKeys inner_keys(const WordTable& tokens, const WordTable& names);

// The files of the next key of `inner`, the union of those of its tokens and words (each table
// gathered), into `files`; `at` is where the key's pairs begin in `inner.of`, and moves past them.
// `bits` is room the union may use.
void inner_files(const InnerKeys& inner, const WordTable& tokens, const WordTable& names,
                 std::size_t& at, std::vector<std::uint32_t>& files,
                 std::vector<std::uint64_t>& bits);

}  // namespace travex
