#include "search/inner_keys.h"

#include <algorithm>
#include <span>
#include <string>

#include "search/search_words.h"

namespace travex {

InnerKeys inner_keys(const WordTable& tokens) {
    InnerKeys inner;
    std::vector<std::size_t> starts;
    for (std::uint32_t token = 0; token < tokens.words.size(); ++token) {
        const std::string_view text = tokens.word_text(tokens.words[token]);
        inner_starts(text, starts);
        for (const std::size_t start : starts) {
            inner.of.emplace_back(inner.keys.id(inner_key(text, start)), token);
        }
    }
    inner.keys.order_by_text();
    std::vector<std::uint32_t> rank(inner.keys.words.size());
    for (std::uint32_t r = 0; r < inner.keys.order.size(); ++r) rank[inner.keys.order[r]] = r;
    for (auto& [part, token] : inner.of) part = rank[part];
    sort_by_number(inner.of);
    return inner;
}

void inner_files(const InnerKeys& inner, const WordTable& tokens, std::size_t& at,
                 std::vector<std::uint32_t>& files) {
    files.clear();
    const std::uint64_t rank = inner.of[at].first;
    std::size_t end = at;
    for (; end < inner.of.size() && inner.of[end].first == rank; ++end) {
        const WordTable::Word& token = tokens.words[inner.of[end].second];
        const auto of = std::span(tokens.files).subspan(token.first, token.count);
        files.insert(files.end(), of.begin(), of.end());
    }
    if (end - at > 1) {
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
    }
    at = end;
}

}  // namespace travex
