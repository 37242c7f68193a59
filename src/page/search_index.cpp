#include "page/search_index.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "dos/text.h"
#include "page/page_key.h"
#include "page/search_rows.h"
#include "page/search_words.h"
#include "page/word_table.h"

namespace travex {

namespace {

// A piece holds about this many bytes, so that a query loads little more than it needs.
constexpr std::size_t kPieceBytes = 64 * 1024;

std::uint32_t bucket_hash(std::string_view key) {
    std::uint32_t hash = 2166136261u;  // FNV-1a, as the page's script computes it
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// The first `count` characters of a UTF-8 word: the key of the piece that holds it.
std::string_view key_of(std::string_view word, int count) {
    std::size_t at = 0;
    for (int n = 0; n < count && at < word.size(); ++n) {
        ++at;
        while (at < word.size() && (static_cast<unsigned char>(word[at]) & 0xC0) == 0x80) ++at;
    }
    return word.substr(0, at);
}

// Pieces enough for `bytes` in all, a power of two.
std::size_t pieces_for(std::size_t bytes) {
    std::size_t pieces = 1;
    while (pieces < 4096 && pieces * kPieceBytes < bytes) pieces *= 2;
    return pieces;
}

}  // namespace

SearchPiece search_piece(std::string_view json) {
    SearchPiece piece;
    piece.bytes.reserve(json.size() + 16);
    piece.bytes.append("travexPiece(").append(json).append(");\n");
    piece.key = bytes_key(piece.bytes);
    char leaf[32];
    std::snprintf(leaf, sizeof leaf, "search-%016llx.js",
                  static_cast<unsigned long long>(piece.key));
    piece.leaf = leaf;
    return piece;
}

namespace {

// Every file's words: those of its description lines, and every tail of two characters or more
// of each word of its name, so that a part of a name finds it.
WordTable words_of(const ListSources& sources) {
    WordTable words;
    words.postings.reserve(sources.files.rows.size() * 16);
    std::string word;
    std::uint32_t id = 0;
    for (const ListedFiles::Row& row : sources.files.rows) {
        const std::string_view name = sources.files.name(row);
        for (std::size_t at = 0;
             (at = next_word(name, at, sources.code_page, word)) <= name.size();) {
            for (std::string_view tail = word; key_of(tail, 1).size() < tail.size() || tail == word;
                 tail.remove_prefix(key_of(tail, 1).size())) {
                words.add(tail, id);
            }
        }
        const std::string_view lines = sources.files.lines(row);
        for (std::size_t at = 0;
             (at = next_word(lines, at, sources.code_page, word)) <= lines.size();) {
            words.add(word, id);
        }
        ++id;
    }
    return words;
}

// The words' pieces, by the first three letters of each word, and their leaves in the index's data.
void add_word_pieces(const ListSources& sources, SearchIndex& index) {
    WordTable table = words_of(sources);
    table.sort();
    std::size_t word_bytes = 0;
    for (const WordTable::Word& word : table.words) word_bytes += word.size + word.count * 2;
    std::vector<std::vector<const WordTable::Word*>> pieces(pieces_for(word_bytes));
    for (const WordTable::Word& word : table.words) {
        pieces[bucket_hash(key_of(table.word_text(word), 3)) & (pieces.size() - 1)].push_back(
            &word);
    }
    index.data += "\"words\":[";
    for (auto& piece : pieces) {
        std::sort(piece.begin(), piece.end(), [&table](const auto* a, const auto* b) {
            return table.word_text(*a) < table.word_text(*b);
        });
        std::string json = "{";
        for (const WordTable::Word* word : piece) {
            json += json.size() > 1 ? ",\"" : "\"";
            json += table.word_text(*word);  // letters and digits only
            json += "\":\"";
            append_steps(json, std::span(table.files).subspan(word->first, word->count));
            json += '"';
        }
        json += '}';
        index.pieces.push_back(search_piece(json));
        index.data += (&piece == &pieces.front() ? "\"" : ",\"") + index.pieces.back().leaf + "\"";
    }
    index.data += "]";
}

// The names' pieces, by the first two characters of each name in lower case (ASCII; a name
// beginning otherwise goes with "~"), each a list of names and their files' numbers.
void add_name_pieces(const ListSources& sources, SearchIndex& index) {
    const ListedFiles& files = sources.files;
    std::size_t name_bytes = 0;
    for (const ListedFiles::Row& row : files.rows) name_bytes += row.name_size + 4;
    std::vector<std::vector<std::pair<std::string_view, std::uint32_t>>> pieces(
        pieces_for(name_bytes));
    std::uint32_t id = 0;
    for (const ListedFiles::Row& row : files.rows) {
        const std::string_view name = files.name(row);
        std::string key = lower_ascii(name.substr(0, 2));
        if (std::any_of(key.begin(), key.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            key = "~";
        }
        pieces[bucket_hash(key) & (pieces.size() - 1)].emplace_back(name, id++);
    }
    index.data += ",\"names\":[";
    for (auto& piece : pieces) {
        std::string json = "[";
        for (const auto& [name, number] : piece) {
            json += json.size() > 1 ? "," : "";
            append_json_string(json, name, sources.code_page);
            json += ',';
            json += std::to_string(number);
        }
        json += ']';
        index.pieces.push_back(search_piece(json));
        index.data += (&piece == &pieces.front() ? "\"" : ",\"") + index.pieces.back().leaf + "\"";
    }
    index.data += "]";
}

}  // namespace

bool is_search_piece(std::string_view leaf) {
    if (leaf.size() != 26 || !leaf.starts_with("search-") || !leaf.ends_with(".js")) return false;
    return leaf.substr(7, 16).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

SearchIndex build_search_index(const ListSources& sources) {
    SearchIndex index;
    index.data = "{";
    add_word_pieces(sources, index);
    add_name_pieces(sources, index);
    add_file_pieces(sources, index);
    index.data += ",\"per\":" + std::to_string(kFilesPerPiece) +
                  ",\"files\":" + std::to_string(sources.files.rows.size()) + "}";
    return index;
}

}  // namespace travex
