#include "search/inner_keys.h"

#include <algorithm>
#include <span>
#include <string>

#include "search/search_words.h"

namespace travex {

namespace {

// Files of a key's tokens past which they are merged through bits rather than sorted.
constexpr std::size_t kMerged = 4096;

}  // namespace

InnerKeys inner_keys(const WordTable& tokens, const WordTable& names) {
    InnerKeys inner;
    std::vector<std::size_t> starts;
    for (const std::uint32_t table : {0u, kOfName}) {
        const WordTable& words = table == 0 ? tokens : names;
        for (std::uint32_t word = 0; word < words.words.size(); ++word) {
            const std::string_view text = words.word_text(words.words[word]);
            inner_starts(text, starts);
            for (const std::size_t start : starts) {
                inner.of.emplace_back(inner.keys.id(inner_key(text, start)), word | table);
            }
        }
    }
    inner.keys.order_by_text();
    std::vector<std::uint32_t> rank(inner.keys.words.size());
    for (std::uint32_t r = 0; r < inner.keys.order.size(); ++r) rank[inner.keys.order[r]] = r;
    for (auto& [part, token] : inner.of) part = rank[part];
    sort_by_number(inner.of);
    return inner;
}

void inner_files(const InnerKeys& inner, const WordTable& tokens, const WordTable& names,
                 std::size_t& at, std::vector<std::uint32_t>& files,
                 std::vector<std::uint64_t>& bits) {
    files.clear();
    const std::uint64_t rank = inner.of[at].first;
    std::size_t end = at;
    for (; end < inner.of.size() && inner.of[end].first == rank; ++end) {
        const std::uint32_t source = inner.of[end].second;
        const WordTable& table = source & kOfName ? names : tokens;
        const WordTable::Word& word = table.words[source & ~kOfName];
        const auto of = std::span(table.files).subspan(word.first, word.count);
        files.insert(files.end(), of.begin(), of.end());
    }
    if (end - at > 1 && files.size() >= kMerged) {
        // The key of a short part ends many tokens: their files are put in order through a bit a
        // number, faster than a sort of so many.
        bits.assign(*std::max_element(files.begin(), files.end()) / 64 + 1, 0);
        set_bits(bits, files);
        numbers_of_bits(bits, files);
    } else if (end - at > 1) {
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
    }
    at = end;
}

}  // namespace travex
