#include "page/search_patch.h"

#include <algorithm>
#include <iterator>

#include "page/board_frame.h"
#include "page/html.h"
#include "page/search_page.h"
#include "page/search_words.h"
#include "page/word_table.h"

namespace travex {

namespace {

// More added files than this are a new board's worth, which the pieces are made anew for.
constexpr std::size_t kMostAdded = 1000;

// Reads the JSON string at the start of `in` into `out`, and past it.
bool read_json_string(std::string_view& in, std::string& out) {
    if (in.empty() || in[0] != '"') return false;
    out.clear();
    for (std::size_t at = 1; at < in.size();) {
        const char c = in[at++];
        if (c == '"') {
            in.remove_prefix(at);
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (at == in.size()) return false;
        const char escaped = in[at++];
        if (escaped == '"' || escaped == '\\' || escaped == '/') {
            out += escaped;
        } else if (escaped == 't') {
            out += '\t';
        } else if (escaped == 'u' && at + 4 <= in.size()) {
            char32_t code = 0;
            for (const char digit : in.substr(at, 4)) {
                const int value = digit >= '0' && digit <= '9'   ? digit - '0'
                                  : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                                                                 : -1;
                if (value < 0) return false;
                code = code * 16 + static_cast<char32_t>(value);
            }
            if (code >= 0xD800 && code <= 0xDFFF) return false;  // the index writes none
            append_utf8(out, code);
            at += 4;
        } else {
            return false;
        }
    }
    return false;
}

bool skip(std::string_view& in, std::string_view expected) {
    if (!in.starts_with(expected)) return false;
    in.remove_prefix(expected.size());
    return true;
}

// Reads a list of the data, as `append_piece_ranges` writes it, into `ranges`.
bool read_ranges(std::string_view& in, std::vector<PieceRange>& ranges) {
    if (!skip(in, "[")) return false;
    if (skip(in, "]")) return true;
    do {
        PieceRange& range = ranges.emplace_back();
        if (!skip(in, "[") || !read_json_string(in, range.first) || !skip(in, ",") ||
            !read_json_string(in, range.leaf) || !skip(in, "]") || !is_search_piece(range.leaf)) {
            return false;
        }
    } while (skip(in, ","));
    return skip(in, "]");
}

// Enters `added` in the piece of `list` whose keys it falls among: the last that begins at or
// before its key, or the first, which then begins with it.
void add_to(PatchedList& list, PatchedList::Added added) {
    const auto after = std::upper_bound(
        list.ranges.begin(), list.ranges.end(), added.key,
        [](const std::string& key, const PieceRange& range) { return key < range.first; });
    if (after == list.ranges.begin()) list.ranges.front().first = added.key;
    const std::size_t piece = after == list.ranges.begin() ? 0 : after - list.ranges.begin() - 1;
    list.added[piece].push_back(std::move(added));
}

// A words piece's items, each a word and its steps, as the index writes them: neither has a
// quote or a backslash, and the words are in order.
bool read_word_items(std::string_view body,
                     std::vector<std::pair<std::string_view, std::string_view>>& items) {
    const auto next = [&body](std::string_view& text) {
        if (!skip(body, "\"")) return false;
        const std::size_t end = body.find_first_of("\"\\");
        if (end == std::string_view::npos || body[end] != '"') return false;
        text = body.substr(0, end);
        body.remove_prefix(end + 1);
        return true;
    };
    while (!body.empty()) {
        auto& [word, steps] = items.emplace_back();
        if (!next(word) || !skip(body, ",") || !next(steps)) return false;
        if (items.size() > 1 && !(items[items.size() - 2].first < word)) return false;
        if (!body.empty() && !skip(body, ",")) return false;
    }
    return true;
}

// A words piece with the files of `added` (in the order of their words, then numbers) given to
// their words, which are entered where they are not yet.
bool patch_word_piece(std::string_view body, const std::vector<PatchedList::Added>& added,
                      std::string& json) {
    std::vector<std::pair<std::string_view, std::string_view>> items;
    if (!read_word_items(body, items)) return false;
    std::vector<std::uint32_t> had, merged, numbers;
    std::string steps;
    const auto put = [&json](std::string_view word, std::string_view steps_of) {
        json.append(json.back() == '[' ? "\"" : ",\"").append(word).append("\",\"");
        json.append(steps_of).append("\"");
    };
    auto item = items.begin();
    for (auto add = added.begin(); add != added.end();) {
        const std::string_view word = add->key;
        for (; item != items.end() && item->first < word; ++item) put(item->first, item->second);
        numbers.clear();
        for (; add != added.end() && add->key == word; ++add) numbers.push_back(add->number);
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        steps.clear();
        if (item != items.end() && item->first == word) {
            if (!read_steps(item->second, had)) return false;
            merged.clear();
            std::set_union(had.begin(), had.end(), numbers.begin(), numbers.end(),
                           std::back_inserter(merged));
            append_steps(steps, merged);
            ++item;
        } else {
            append_steps(steps, numbers);
        }
        put(word, steps);
    }
    for (; item != items.end(); ++item) put(item->first, item->second);
    return true;
}

// Adds each file of `list` to its pieces, read from `bytes` (those of `leaves`), into `out`;
// `words` for the words' list, else the names'.
bool patch_list(const PatchedList& list, bool words, std::span<const std::string> leaves,
                std::span<const std::string> bytes, SearchIndex& out, std::string& data) {
    std::vector<PieceRange> ranges = list.ranges;
    for (std::size_t piece = 0; piece < ranges.size(); ++piece) {
        if (list.added[piece].empty()) continue;
        const auto leaf = std::find(leaves.begin(), leaves.end(), ranges[piece].leaf);
        if (leaf == leaves.end()) return false;
        std::string_view body = bytes[leaf - leaves.begin()];
        if (!skip(body, kPieceStart) || !skip(body, "[") || !body.ends_with(kPieceEnd)) {
            return false;
        }
        body.remove_suffix(kPieceEnd.size());
        if (!body.ends_with("]")) return false;
        body.remove_suffix(1);
        std::string json;
        json.reserve(kPieceStart.size() + body.size() + 64 * list.added[piece].size());
        json.append(kPieceStart).append("[");
        if (words) {
            if (!patch_word_piece(body, list.added[piece], json)) return false;
        } else {
            json.append(body);
            for (const PatchedList::Added& added : list.added[piece]) {
                json.append(json.back() == '[' ? "" : ",").append(added.json).append(",");
                append_number(json, added.number);
            }
        }
        json += ']';
        if (json.size() > 2 * kPieceBytes) return false;
        out.pieces.push_back(search_piece(std::move(json)));
        ranges[piece].leaf = out.pieces.back().leaf;
    }
    data += words ? "\"words\":" : ",\"names\":";
    append_piece_ranges(data, ranges);
    return true;
}

}  // namespace

std::vector<SearchArea> search_areas(const ListSources& sources, const FileKeys& files,
                                     std::span<const SearchArea> before) {
    std::vector<SearchArea> areas(sources.areas.size());
    for (std::size_t area = 0, first = 0; area < areas.size(); ++area) {
        const std::size_t end = sources.files.area_end(static_cast<std::uint32_t>(area), first);
        areas[area].number = sources.areas[area].number;
        areas[area].files = static_cast<std::uint32_t>(end - first);
        areas[area].texts =
            search_texts_key(files, first, end - first, sources.code_page, search_script());
        first = end;
    }
    bool kept = before.size() == areas.size();
    for (std::size_t area = 0; kept && area < areas.size(); ++area) {
        kept = before[area].number == areas[area].number &&
               (area + 1 == areas.size() ||
                std::uint64_t{before[area].first} + areas[area].files <= before[area + 1].first);
    }
    // Room for an eighth more and 64: a gap between areas costs the index a digit or so only
    // where a word's files pass from one area to the next.
    std::uint64_t next = 0;
    for (std::size_t area = 0; area < areas.size(); ++area) {
        const std::uint32_t files_of = areas[area].files;
        areas[area].first = kept ? before[area].first : static_cast<std::uint32_t>(next);
        next = areas[area].first + std::uint64_t{files_of} + files_of / 8 + 64;
    }
    return areas;
}

bool plan_words_patch(WordsPatch& patch, std::string_view data, const ListSources& sources,
                      const FileKeys& files, std::span<const SearchArea> before,
                      std::span<const SearchArea> now) {
    if (before.size() != now.size()) return false;
    std::vector<std::pair<std::size_t, std::uint32_t>> added;  // a file's row and its number
    for (std::size_t area = 0, row = 0; area < now.size(); ++area) {
        const SearchArea &was = before[area], &is = now[area];
        if (was.number != is.number || was.first != is.first || is.files < was.files ||
            search_texts_key(files, row, was.files, sources.code_page, search_script()) !=
                was.texts) {
            return false;
        }
        for (std::uint32_t n = was.files; n < is.files; ++n)
            added.emplace_back(row + n, is.first + n);
        if (added.size() > kMostAdded) return false;
        row += is.files;
    }
    if (added.empty() || !skip(data, "\"words\":") || !read_ranges(data, patch.words.ranges) ||
        !skip(data, ",\"names\":") || !read_ranges(data, patch.names.ranges) || !data.empty() ||
        patch.words.ranges.empty() || patch.names.ranges.empty()) {
        return false;
    }
    patch.words.added.resize(patch.words.ranges.size());
    patch.names.added.resize(patch.names.ranges.size());
    WordReader reader(sources.code_page);
    std::vector<std::string_view> parts;
    for (const auto& [row_at, number] : added) {
        const ListedFiles::Row& row = sources.files.rows[row_at];
        const std::string_view name = sources.files.name(row);
        reader.read(name);
        for (const std::string_view word : reader.words) {
            name_parts(word, parts);
            for (const std::string_view part : parts) {
                add_to(patch.words, PatchedList::Added{std::string(part), {}, number});
            }
        }
        reader.read(sources.files.lines(row));
        for (const std::string_view word : reader.words) {
            add_to(patch.words, PatchedList::Added{std::string(word), {}, number});
        }
        PatchedList::Added entry{{}, {}, number};
        append_name_key(entry.key, name, sources.code_page);
        append_json_string(entry.json, name, sources.code_page);
        add_to(patch.names, std::move(entry));
    }
    for (PatchedList* list : {&patch.words, &patch.names}) {
        for (std::size_t piece = 0; piece < list->ranges.size(); ++piece) {
            std::vector<PatchedList::Added>& in = list->added[piece];
            if (in.empty()) continue;
            std::stable_sort(in.begin(), in.end(), [](const auto& a, const auto& b) {
                return a.key != b.key ? a.key < b.key : a.number < b.number;
            });
            const std::string& leaf = list->ranges[piece].leaf;
            if (std::find(patch.leaves.begin(), patch.leaves.end(), leaf) == patch.leaves.end()) {
                patch.leaves.push_back(leaf);
            }
        }
    }
    return true;
}

bool apply_words_patch(const WordsPatch& patch, std::span<const std::string> bytes,
                       SearchIndex& out) {
    return bytes.size() == patch.leaves.size() &&
           patch_list(patch.words, true, patch.leaves, bytes, out, out.data) &&
           patch_list(patch.names, false, patch.leaves, bytes, out, out.data);
}

}  // namespace travex
