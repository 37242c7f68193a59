#include "page/search_patch.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "page/board_frame.h"
#include "page/html.h"
#include "page/search_page.h"
#include "page/search_words.h"
#include "page/word_table.h"

namespace travex {

namespace {

// More files to enter than this, or than half the board, are a new board's worth, which the
// pieces are made anew for.
constexpr std::size_t kMostAdded = 1000;

// The numbers an area's files had in the last run, from the first to before the second, where
// the area changed otherwise than by files added at its end: they are taken out of every piece,
// and all its files entered again.
using Dropped = std::span<const std::pair<std::uint32_t, std::uint32_t>>;

bool is_dropped(Dropped dropped, std::uint32_t number) {
    return std::any_of(dropped.begin(), dropped.end(), [number](const auto& range) {
        return number >= range.first && number < range.second;
    });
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
    if (body.find('\\') != std::string_view::npos) return false;
    const auto next = [&body](std::string_view& text) {
        if (!skip(body, "\"")) return false;
        const std::size_t end = body.find('"');
        if (end == std::string_view::npos) return false;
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

// A words piece with the numbers `dropped` holds taken out of its words' files, and the files
// of `added` (in the order of their words, then numbers) given to their words, which are entered
// where they are not yet; a word left with no file goes. `changed` says whether any of it did.
bool patch_word_piece(std::string_view body, const std::vector<PatchedList::Added>& added,
                      Dropped dropped, std::string& json, bool& changed) {
    std::vector<std::pair<std::string_view, std::string_view>> items;
    if (!read_word_items(body, items)) return false;
    std::vector<std::uint32_t> had, merged, numbers;
    std::string steps;
    const auto put = [&json](std::string_view word, std::string_view steps_of) {
        json.append(json.back() == '[' ? "\"" : ",\"").append(word).append("\",\"");
        json.append(steps_of).append("\"");
    };
    // An item's steps with the dropped numbers taken out, into `steps`: false when it keeps all.
    bool readable = true;
    std::string other;
    const auto drop = [&](std::string_view item_steps) {
        bool any = false;
        for (const auto& [from, to] : dropped) {
            const StepsDropped was =
                drop_steps(any ? std::string_view(steps) : item_steps, from, to, other);
            readable = readable && was != StepsDropped::unreadable;
            if (was != StepsDropped::dropped) continue;
            steps.swap(other);
            any = true;
        }
        return any;
    };
    auto item = items.begin();
    for (auto add = added.begin();;) {
        const bool adds = add != added.end();
        for (; item != items.end() && (!adds || item->first < add->key); ++item) {
            if (!drop(item->second)) {
                put(item->first, item->second);
                continue;
            }
            changed = true;
            if (!steps.empty()) put(item->first, steps);
        }
        if (!adds) break;
        const std::string_view word = add->key;
        numbers.clear();
        for (; add != added.end() && add->key == word; ++add) numbers.push_back(add->number);
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        had.clear();
        if (item != items.end() && item->first == word) {
            readable = readable && read_steps(drop(item->second) ? steps : item->second, had);
            ++item;
        }
        merged.clear();
        std::set_union(had.begin(), had.end(), numbers.begin(), numbers.end(),
                       std::back_inserter(merged));
        steps.clear();
        append_steps(steps, merged);
        put(word, steps);
        changed = true;
    }
    return readable;
}

// Moves `in` past the JSON string it begins with, without reading what the string says: to the
// first quote that no backslash escapes.
bool skip_json_string(std::string_view& in) {
    if (!skip(in, "\"")) return false;
    for (std::size_t at = 0;; ++at) {
        at = in.find('"', at);
        if (at == std::string_view::npos) return false;
        std::size_t backslashes = 0;
        while (backslashes < at && in[at - 1 - backslashes] == '\\') ++backslashes;
        if (backslashes % 2 == 0) {
            in.remove_prefix(at + 1);
            return true;
        }
    }
}

// A names piece with its names of the numbers `dropped` holds taken out, and those of `added`
// put at its end (the page reads every name of a piece it loads, in any order).
bool patch_name_piece(std::string_view body, const std::vector<PatchedList::Added>& added,
                      Dropped dropped, std::string& json, bool& changed) {
    if (dropped.empty()) {
        json.append(body);
    } else {
        while (!body.empty()) {
            const std::string_view item = body;
            if (!skip_json_string(body) || !skip(body, ",")) return false;
            std::uint32_t number = 0;
            const auto [end, error] =
                std::from_chars(body.data(), body.data() + body.size(), number);
            if (error != std::errc()) return false;
            body.remove_prefix(static_cast<std::size_t>(end - body.data()));
            if (is_dropped(dropped, number)) {
                changed = true;
            } else {
                json.append(json.back() == '[' ? "" : ",")
                    .append(item.substr(0, item.size() - body.size()));
            }
            if (!body.empty() && !skip(body, ",")) return false;
        }
    }
    for (const PatchedList::Added& name : added) {
        json.append(json.back() == '[' ? "" : ",").append(name.json).append(",");
        append_number(json, name.number);
        changed = true;
    }
    return true;
}

// Takes the files `dropped` numbers out of the pieces of `list` and adds those it holds to them,
// read from `bytes` (those of `leaves`), into `out`, the pieces that changed made and the others
// named as they were in `named`; `words` for the words' list, else the names'.
bool patch_list(const PatchedList& list, bool words, Dropped dropped,
                std::span<const std::string> leaves, std::span<const std::string> bytes,
                SearchIndex& out, std::vector<std::string>& named) {
    std::vector<PieceRange> ranges = list.ranges;
    for (std::size_t piece = 0; piece < ranges.size(); ++piece) {
        if (list.added[piece].empty() && dropped.empty()) continue;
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
        bool changed = false;
        const bool patched =
            words ? patch_word_piece(body, list.added[piece], dropped, json, changed)
                  : patch_name_piece(body, list.added[piece], dropped, json, changed);
        if (!patched) return false;
        json += ']';
        if (json.size() > 2 * kPieceBytes) return false;
        if (!changed) continue;
        out.pieces.push_back(search_piece(std::move(json)));
        ranges[piece].leaf = out.pieces.back().leaf;
    }
    out.data += words ? "\"words\":" : ",\"names\":";
    append_piece_ranges(out.data, ranges);
    for (const PieceRange& range : ranges) named.push_back(range.leaf);
    return true;
}

}  // namespace

bool plan_words_patch(WordsPatch& patch, std::string_view data, const ListSources& sources,
                      const FileKeys& files, std::span<const SearchArea> before,
                      std::span<const SearchArea> now) {
    if (before.size() != now.size()) return false;
    std::vector<std::pair<std::size_t, std::uint32_t>> added;  // a file's row and its number
    const std::size_t most = std::max(kMostAdded, sources.files.rows.size() / 2);
    for (std::size_t area = 0, row = 0; area < now.size(); ++area) {
        const SearchArea &was = before[area], &is = now[area];
        if (was.number != is.number || was.first != is.first) return false;
        std::uint32_t from = was.files;  // the first file to enter
        if (is.files < was.files || search_texts_key(files, row, was.files, sources.code_page,
                                                     search_script()) != was.texts) {
            patch.dropped.emplace_back(was.first, was.first + was.files);
            from = 0;
        }
        for (std::uint32_t n = from; n < is.files; ++n) added.emplace_back(row + n, is.first + n);
        if (added.size() > most) return false;
        row += is.files;
    }
    if ((added.empty() && patch.dropped.empty()) || !skip(data, "\"words\":") ||
        !read_ranges(data, patch.words.ranges) || !skip(data, ",\"names\":") ||
        !read_ranges(data, patch.names.ranges) || !data.empty() || patch.words.ranges.empty() ||
        patch.names.ranges.empty()) {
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
            if (in.empty() && patch.dropped.empty()) continue;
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
                       SearchIndex& out, std::vector<std::string>& named) {
    return bytes.size() == patch.leaves.size() &&
           patch_list(patch.words, true, patch.dropped, patch.leaves, bytes, out, named) &&
           patch_list(patch.names, false, patch.dropped, patch.leaves, bytes, out, named);
}

}  // namespace travex
