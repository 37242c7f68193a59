#include "page/search_index.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <span>

#include "page/page_key.h"
#include "page/search_rows.h"
#include "page/search_words.h"
#include "page/word_table.h"

namespace travex {

namespace {

// A piece holds about this many bytes, so that a query loads little more than it needs.
constexpr std::size_t kPieceBytes = 64 * 1024;

// The first character of a UTF-8 word.
std::size_t first_size(std::string_view word) {
    std::size_t at = 1;
    while (at < word.size() && (static_cast<unsigned char>(word[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// The pieces of a list in the order of its keys, each a JSON array begun anew before it would
// pass kPieceBytes. The index's data gives the first key of each beside its leaf, so that a page
// loads only the pieces whose keys can begin with its query.
struct Ranges {
    explicit Ranges(SearchIndex& into) : index(into) {}

    SearchIndex& index;
    std::string json;  // the piece being made, without its closing bracket
    std::string keys;
    std::string first;

    // Makes room for `bytes` more of an item of `key`, in a new piece if need be.
    void begin(std::string_view key, std::size_t bytes) {
        if (!json.empty() && json.size() + bytes <= kPieceBytes) {
            json += ',';
            return;
        }
        if (!json.empty()) end();
        json = "[";
        first = key;
    }
    void end() {
        json += ']';
        index.pieces.push_back(search_piece(json));
        keys += keys.empty() ? "[[" : ",[";
        append_json_utf8(keys, first);
        keys += ",\"" + index.pieces.back().leaf + "\"]";
        json.clear();
    }
    // The data's list of first keys and leaves.
    std::string list() {
        if (!json.empty()) end();
        return keys.empty() ? "[]" : keys + "]";
    }
};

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

// Every file's words: those of its description lines, and each word of its name with every tail
// of three characters or more, so that a part of a name finds it (the page finds a part of two
// in the names themselves); the two apart, as the few words
// that descriptions repeat are then looked up in a table small enough to stay in the cache. The
// tails of a word of a name are found once, the first time the word is.
struct FileWords {
    WordTable lines;
    WordTable names;
};
FileWords words_of(const ListSources& sources) {
    FileWords words;
    words.lines.postings.reserve(sources.files.rows.size() * 12);
    words.names.postings.reserve(sources.files.rows.size() * 8);
    WordReader reader(sources.code_page);
    std::vector<std::uint32_t> tails_at;  // by word: 1 + where its tails begin in `tails`, or 0
    std::vector<std::uint32_t> tails;     // for each word of a name, its count of tails, then them
    std::string_view word;
    std::uint32_t id = 0;
    for (const ListedFiles::Row& row : sources.files.rows) {
        const std::string_view name = sources.files.name(row);
        for (std::size_t at = 0; (at = reader.next(name, at, word)) <= name.size();) {
            const std::uint32_t whole = words.names.id(word);
            if (tails_at.size() <= whole) tails_at.resize(words.names.words.size());
            if (tails_at[whole] == 0) {
                tails_at[whole] = static_cast<std::uint32_t>(tails.size() + 1);
                tails.push_back(0);
                for (std::string_view tail = word;;) {
                    tails.push_back(tail.size() == word.size() ? whole : words.names.id(tail));
                    tail.remove_prefix(first_size(tail));
                    if (tail.size() <= first_size(tail) ||
                        tail.size() - first_size(tail) <=
                            first_size(tail.substr(first_size(tail)))) {
                        break;  // two characters or fewer left
                    }
                }
                tails[tails_at[whole] - 1] =
                    static_cast<std::uint32_t>(tails.size() - tails_at[whole]);
            }
            const std::uint32_t* tail = tails.data() + tails_at[whole];
            for (std::uint32_t n = tail[-1]; n-- > 0;) words.names.post(*tail++, id);
        }
        const std::string_view lines = sources.files.lines(row);
        for (std::size_t at = 0; (at = reader.next(lines, at, word)) <= lines.size();) {
            words.lines.add(word, id);
        }
        ++id;
    }
    words.lines.sort();
    words.names.sort();
    return words;
}

// The files of a word, as steps: those of the word in `lines` and in `names`, either null.
void append_word_steps(std::string& out, const WordTable& lines, const WordTable::Word* line,
                       const WordTable& names, const WordTable::Word* name,
                       std::vector<std::uint32_t>& merged) {
    const auto files_of = [](const WordTable& table, const WordTable::Word* word) {
        return word == nullptr ? std::span<const std::uint32_t>()
                               : std::span(table.files).subspan(word->first, word->count);
    };
    const auto a = files_of(lines, line), b = files_of(names, name);
    if (a.empty() || b.empty()) {
        append_steps(out, a.empty() ? b : a);
        return;
    }
    merged.clear();
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(merged));
    append_steps(out, merged);
}

// The words' pieces, in the order of the words, each word with its files.
void add_word_pieces(const ListSources& sources, SearchIndex& index) {
    const FileWords words = words_of(sources);
    const WordTable &lines = words.lines, &names = words.names;
    Ranges ranges(index);
    std::string steps;
    std::vector<std::uint32_t> merged;
    for (std::size_t i = 0, j = 0; i < lines.order.size() || j < names.order.size();) {
        const WordTable::Word* line =
            i < lines.order.size() ? &lines.words[lines.order[i]] : nullptr;
        const WordTable::Word* name =
            j < names.order.size() ? &names.words[names.order[j]] : nullptr;
        const int order = line == nullptr ? 1
                          : name == nullptr
                              ? -1
                              : lines.word_text(*line).compare(names.word_text(*name));
        if (order < 0) name = nullptr;
        if (order > 0) line = nullptr;
        i += line != nullptr;
        j += name != nullptr;
        const std::string_view text =  // letters and digits only
            line != nullptr ? lines.word_text(*line) : names.word_text(*name);
        steps.clear();
        append_word_steps(steps, lines, line, names, name, merged);
        ranges.begin(text, text.size() + steps.size() + 6);
        ranges.json.append("\"").append(text).append("\",\"").append(steps).append("\"");
    }
    index.data += "\"words\":" + ranges.list();
}

// The names' pieces, in the order of their keys, each a list of names and their files' numbers.
// The keys are made into one text, and sorted by their first eight bytes as one number, the rest
// compared only where those are equal.
void add_name_pieces(const ListSources& sources, SearchIndex& index) {
    const ListedFiles& files = sources.files;
    std::string keys;
    std::vector<std::uint32_t> key_at;  // where each file's key begins in `keys`, and the end
    key_at.reserve(files.rows.size() + 1);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    order.reserve(files.rows.size());
    for (const ListedFiles::Row& row : files.rows) {
        const std::size_t at = keys.size();
        key_at.push_back(static_cast<std::uint32_t>(at));
        append_name_key(keys, files.name(row), sources.code_page);
        std::uint64_t head = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            head =
                head << 8 | (at + i < keys.size() ? static_cast<unsigned char>(keys[at + i]) : 0);
        }
        order.emplace_back(head, static_cast<std::uint32_t>(order.size()));
    }
    key_at.push_back(static_cast<std::uint32_t>(keys.size()));
    const auto key_of = [&](std::uint32_t id) {
        return std::string_view(keys).substr(key_at[id], key_at[id + 1] - key_at[id]);
    };
    std::sort(order.begin(), order.end(), [&key_of](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        const int order = key_of(a.second).compare(key_of(b.second));
        return order != 0 ? order < 0 : a.second < b.second;
    });
    Ranges ranges(index);
    char number[16];
    for (const auto& [head, id] : order) {
        const std::string_view name = files.name(files.rows[id]);
        ranges.begin(key_of(id), name.size() + 10);
        append_json_string(ranges.json, name, sources.code_page);
        ranges.json += ',';
        ranges.json.append(number, std::to_chars(number, number + sizeof number, id).ptr);
    }
    index.data += ",\"names\":" + ranges.list();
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
