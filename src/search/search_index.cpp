#include "search/search_index.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "page/board_frame.h"
#include "page/json_text.h"
#include "page/outputs.h"
#include "page/page_key.h"
#include "search/character_lists.h"
#include "search/inner_keys.h"
#include "search/search_rows.h"
#include "search/search_words.h"
#include "search/word_table.h"

namespace travex {

namespace {

// The pieces of a list in the order of its keys, each a JSON array begun anew before it would
// pass the size of a piece. The index's data gives the first key of each beside its leaf, so
// that a page loads only the pieces whose keys can begin with its query. A piece of words lists
// each word and its files' steps; one of names is two strings, the names' keys parted by blanks
// (no name holds a blank), then their files' numbers, each as a step from 0, which a page reads
// at once.
struct Ranges {
    Ranges(SearchIndex& into, bool of_names)
        : index(into), names(of_names), size(of_names ? kNamePieceBytes : kPieceBytes) {}

    SearchIndex& index;
    bool names;
    std::size_t size;     // of a piece
    std::string json;     // the piece being made, without its end
    std::string numbers;  // a piece of names: its files' numbers
    std::vector<PieceRange> ranges;
    std::string first;
    std::string_view last;  // the key of the item before, in the caller's text

    // Makes room for `bytes` more of an item of `key`, in a new piece if need be, but never
    // between two items of the same key (files of one name), which a page then finds in one piece.
    void begin(std::string_view key, std::size_t bytes) {
        const bool same = !json.empty() && key == last;
        last = key;
        if (same ||
            (!json.empty() && json.size() + numbers.size() - kPieceStart.size() + bytes <= size)) {
            json += names ? ' ' : ',';
            return;
        }
        if (!json.empty()) end();
        json.reserve(kPieceStart.size() + size + 16);
        json.append(kPieceStart).append(names ? "[\"" : "[");
        first = key;
    }
    void end() {
        if (names) json.append("\",\"").append(numbers).append("\"");
        numbers.clear();
        json += ']';
        index.pieces.push_back(search_piece(std::move(json)));
        ranges.push_back(PieceRange{std::move(first), index.pieces.back().leaf});
        json = std::string();
    }
    // A words piece's item: a key (nothing in it a JSON string escapes) and its files' steps.
    void word(std::string_view key, std::string_view steps) {
        begin(key, key.size() + steps.size() + 6);
        json.append("\"").append(key).append("\",\"").append(steps).append("\"");
    }
    // The data's list of first keys and leaves.
    std::string list() {
        if (!json.empty()) end();
        std::string out;
        append_piece_ranges(out, ranges);
        return out;
    }
};

// Every file's words: the tokens of its description lines and the words of its name, each in a
// table of its own, so that the few words descriptions repeat stay in the cache. The parts inside
// both are the inner keys, made from the two tables once all files are known.
struct FileWords {
    WordTable lines;
    WordTable names;
};

FileWords words_of(const ListSources& sources, std::span<const std::uint32_t> numbers) {
    FileWords words;
    words.lines.postings.reserve(sources.files.rows.size() * 12);
    words.names.postings.reserve(sources.files.rows.size() * 3);
    WordReader reader(sources.code_page), tokens(sources.code_page, true);
    std::size_t i = 0;
    for (const ListedFiles::Row& row : sources.files.rows) {
        const std::uint32_t number = numbers[i++];
        reader.read(sources.files.name(row));
        for (const std::string_view word : reader.words) words.names.add(word, number);
        for (const std::string_view text : {sources.files.lines(row), sources.files.said(row)}) {
            tokens.read(text);
            for (const std::string_view token : tokens.words) words.lines.add(token, number);
        }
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

// The keys that find a text inside a token or a word of a name, first in the words' pieces.
// `ranges` holds on to the last key's text, so `inner` must outlive the pieces' making.
void add_inner_keys(const InnerKeys& inner, const FileWords& words, Ranges& ranges) {
    std::vector<std::uint32_t> files;
    std::vector<std::uint64_t> bits;
    std::string steps;
    std::size_t at = 0;
    for (const std::uint32_t key : inner.keys.order) {
        const std::string_view text = inner.keys.word_text(inner.keys.words[key]);
        inner_files(inner, words.lines, words.names, at, files, bits);
        steps.clear();
        append_steps(steps, files);
        ranges.word(text, steps);
    }
}

// The pieces of the characters' lists, of every key but the inner ones, which hold only what the
// tokens do.
void add_character_pieces(const FileWords& words, std::span<const std::uint32_t> numbers,
                          SearchIndex& index) {
    const std::uint32_t limit =
        numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end()) + 1;
    const CharacterLists lists = character_lists({&words.lines, &words.names}, limit);
    Ranges ranges(index, false);
    std::string steps;
    std::vector<std::uint32_t> files;  // of one list at a time
    for (std::size_t i = 0; i < lists.keys.size(); ++i) {
        numbers_of_bits(lists.bits[i], files);
        steps.clear();
        append_steps(steps, files);
        ranges.word(lists.keys[i], steps);
    }
    index.data += ",\"chars\":" + ranges.list();
}

// The words' pieces, in the order of the words, each word with its files, and the characters'.
void add_word_pieces(const ListSources& sources, std::span<const std::uint32_t> numbers,
                     SearchIndex& index) {
    const FileWords words = words_of(sources, numbers);
    const WordTable &lines = words.lines, &names = words.names;
    Ranges ranges(index, false);
    const InnerKeys inner = inner_keys(lines, names);
    add_inner_keys(inner, words, ranges);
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
        steps.clear();
        append_word_steps(steps, lines, line, names, name, merged);
        ranges.word(line != nullptr ? lines.word_text(*line) : names.word_text(*name), steps);
    }
    index.data += "\"words\":" + ranges.list();
    add_character_pieces(words, numbers, index);
}

// The names' pieces, in the order of their keys, each the keys of its names and their files'
// numbers. The keys are made into one text, and sorted by their first eight bytes as one number,
// the rest compared only where those are equal.
void add_name_pieces(const ListSources& sources, std::span<const std::uint32_t> numbers,
                     SearchIndex& index) {
    const ListedFiles& files = sources.files;
    // The keys in one text, which the sort reads rather than the files themselves, far apart.
    std::string keys;
    std::vector<std::uint32_t> key_at;  // where each file's key begins in `keys`, and the end
    key_at.reserve(files.rows.size() + 1);
    for (const ListedFiles::Row& row : files.rows) {
        key_at.push_back(static_cast<std::uint32_t>(keys.size()));
        append_name_key(keys, files.name(row), sources.code_page);
    }
    key_at.push_back(static_cast<std::uint32_t>(keys.size()));
    std::vector<std::string_view> key_of(files.rows.size());
    for (std::size_t id = 0; id < key_of.size(); ++id) {
        key_of[id] = std::string_view(keys).substr(key_at[id], key_at[id + 1] - key_at[id]);
    }
    Ranges ranges(index, true);
    std::string signs;
    for (const std::uint32_t id : text_order(key_of)) {
        ranges.begin(key_of[id], key_of[id].size() + 6);
        append_json_text(ranges.json, key_of[id]);
        append_steps(ranges.numbers, std::span(numbers).subspan(id, 1));
        add_signs(signs, key_of[id]);
    }
    index.data += ",\"names\":" + ranges.list() + ",\"signs\":";
    append_json_utf8(index.data, signs);
}

}  // namespace

SearchIndex build_search_index(const ListSources& sources) {
    const FileKeys files = file_keys(sources);
    const std::vector<SearchArea> areas = search_areas(sources, files, {});
    SearchIndex index = search_words_index(sources, areas);
    const std::vector<std::vector<SearchPiece>> rows = row_pieces(sources, files);
    SearchIndex rest =
        build_search_index(sources, index.data, areas, rows, std::vector<bool>(rows.size()));
    std::move(rest.pieces.begin(), rest.pieces.end(), std::back_inserter(index.pieces));
    index.data = std::move(rest.data);
    return index;
}

SearchIndex search_words_index(const ListSources& sources, std::span<const SearchArea> areas) {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(sources.files.rows.size());
    for (std::size_t area = 0; area < areas.size(); ++area) {
        for (std::uint32_t n = 0; n < areas[area].files; ++n) {
            numbers.push_back(areas[area].first + n);
        }
    }
    SearchIndex index;
    add_word_pieces(sources, numbers, index);
    add_name_pieces(sources, numbers, index);
    return index;
}

SearchIndex build_search_index(const ListSources& sources, std::string_view words,
                               std::span<const SearchArea> areas,
                               const std::vector<std::vector<SearchPiece>>& rows,
                               const std::vector<bool>& kept) {
    SearchIndex index;
    index.data.reserve(words.size() + 64 * rows.size() + 64);
    index.data.append("{").append(words);
    add_file_pieces(sources, areas, rows, kept, index);
    index.data += ",\"per\":" + std::to_string(kFilesPerPiece) +
                  ",\"files\":" + std::to_string(sources.files.rows.size()) + "}";
    return index;
}

}  // namespace travex
