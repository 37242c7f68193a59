#include "search/search_patch.h"

#include <algorithm>
#include <unordered_set>

#include "page/board_frame.h"
#include "page/json_text.h"
#include "page/search_page.h"
#include "search/character_lists.h"
#include "search/search_words.h"
#include "search/word_piece.h"
#include "search/word_table.h"

namespace travex {

namespace {

// More files to enter than this, or than half the board, are a new board's worth, which the
// pieces are made anew for.
constexpr std::size_t kMostAdded = 1000;

using Spans = std::span<const PatchSpan>;

// Whether any span takes files out, so that every piece may change.
bool is_dropping(Spans spans) {
    return std::any_of(spans.begin(), spans.end(),
                       [](const PatchSpan& span) { return !span.keep; });
}

bool skip(std::string_view& in, std::string_view expected) {
    if (!in.starts_with(expected)) return false;
    in.remove_prefix(expected.size());
    return true;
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

// Takes the files its spans take out of the pieces of `list` and adds those it holds to them,
// read from `bytes` (those of `leaves`), into `out`, the pieces that changed made and the others
// named as they were in `named`, the list's ranges after `label` in the data; `words` for a list of
// words' pieces (the words' or the characters'), else the names'.
bool patch_list(const PatchedList& list, std::string_view label, bool words,
                std::span<const std::string> leaves, std::span<const std::string> bytes,
                SearchIndex& out, std::vector<std::string>& named) {
    const Spans spans = list.spans;
    const bool dropping = is_dropping(spans);
    std::vector<PieceRange> ranges = list.ranges;
    for (std::size_t piece = 0; piece < ranges.size(); ++piece) {
        if (list.added[piece].empty() && !dropping) continue;
        const auto leaf = std::find(leaves.begin(), leaves.end(), ranges[piece].leaf);
        if (leaf == leaves.end()) return false;
        const std::string& was = bytes[leaf - leaves.begin()];
        std::string_view body;
        if (!piece_items(was, body)) return false;
        std::string json;
        json.reserve(kPieceStart.size() + body.size() + 64 * list.added[piece].size());
        json.append(kPieceStart).append("[");
        bool changed = false;
        std::size_t largest = 0;  // names are small
        const bool patched =
            words ? patch_word_piece(body, list.added[piece], spans, json, changed, largest)
                  : patch_name_piece(body, list.added[piece], spans, dropping, json, changed);
        if (!patched) return false;
        json += ']';
        // A piece may grow by a quarter, so that what a query loads stays near what a piece made
        // anew would give; past that the pieces are made anew. A word whose files alone pass a
        // piece's size (the "zip" of every .ZIP) has a piece of its own when made anew, so only
        // what the piece holds beside it counts.
        const std::size_t size = words ? kPieceBytes : kNamePieceBytes;
        const std::size_t lone = largest > size ? largest : 0;
        if (json.size() - lone > size + size / 4) return false;
        // An area entered again mostly gives each word the steps it had: a piece that comes out
        // as it was is not made again.
        if (!changed || (was.size() == json.size() + kPieceEnd.size() && was.starts_with(json))) {
            continue;
        }
        out.pieces.push_back(search_piece(std::move(json)));
        ranges[piece].leaf = out.pieces.back().leaf;
    }
    out.data += label;
    append_piece_ranges(out.data, ranges);
    for (const PieceRange& range : ranges) named.push_back(range.leaf);
    return true;
}

// A file of `sources` to enter, by its row, as `number`: its words, and its name when `named`;
// its words into the recent piece when it is `appended` at the end of its area.
struct Entered {
    std::size_t row;
    std::uint32_t number;
    bool named;
    bool appended;
};

// Enters the words and the name of `file` into `patch`: the tokens of its description lines and
// the words of its name, with their inner keys, as the index has them, and their characters, but
// for a file appended, whose characters the page finds in the recent piece's words.
void enter_file(WordsPatch& patch, WordReader& reader, WordReader& tokens,
                const ListSources& sources, const Entered& entered) {
    const std::size_t row = entered.row;
    const std::uint32_t number = entered.number;
    // Its keys but the inner ones, parted by blanks, which no key holds and which, as no letter
    // or digit, leave each key's whole words as they are: their characters in one reading.
    std::string keys;
    const auto enter = [&](std::string key) {
        if (!entered.appended && key[0] != ' ') keys.append(key).append(" ");
        PatchedList::Added word{std::move(key), entered.number};
        if (entered.appended) {
            patch.recent_added.push_back(std::move(word));
        } else {
            add_to(patch.words, std::move(word));
        }
    };
    const ListedFiles::Row& file = sources.files.rows[row];
    const std::string_view name = sources.files.name(file);
    std::vector<std::size_t> starts;
    const auto enter_with_inner_keys = [&](std::string_view word) {
        enter(std::string(word));
        inner_starts(word, starts);
        for (const std::size_t start : starts) enter(inner_key(word, start));
    };
    reader.read(name);
    for (const std::string_view word : reader.words) enter_with_inner_keys(word);
    for (const std::string_view text : {sources.files.lines(file), sources.files.said(file)}) {
        tokens.read(text);
        for (const std::string_view token : tokens.words) enter_with_inner_keys(token);
    }
    std::vector<KeyCharacter> characters;
    key_characters(keys, characters);
    for (const KeyCharacter& character : characters) {
        if (character.text == " ") continue;
        add_to(patch.chars, {character_key(character.text, false), number});
        if (character.whole) add_to(patch.chars, {character_key(character.text, true), number});
    }
    if (!entered.named) return;
    PatchedList::Added entry{{}, number};
    append_name_key(entry.key, name, sources.code_page);
    // A name taken out leaves its signs: the page then only looks through the names once more.
    add_signs(patch.signs, entry.key);
    add_to(patch.names, std::move(entry));
}

// Entries of the same key and number are of the same file, and the same.
void sort_added(std::vector<PatchedList::Added>& added) {
    std::sort(added.begin(), added.end(), [](const auto& a, const auto& b) {
        return a.key != b.key ? a.key < b.key : a.number < b.number;
    });
}

// Puts what each piece of `patch` is given in the order it is entered in, and lists the pieces
// that may change: those given something, and every piece of a list whose spans take files out.
void list_pieces(WordsPatch& patch) {
    std::unordered_set<std::string_view> listed;
    for (PatchedList* list : {&patch.words, &patch.chars, &patch.names}) {
        const bool dropping = is_dropping(list->spans);
        for (std::size_t piece = 0; piece < list->ranges.size(); ++piece) {
            std::vector<PatchedList::Added>& in = list->added[piece];
            if (in.empty() && !dropping) continue;
            sort_added(in);
            // Pieces of the same bytes, such as two emptied ones, are one file.
            if (const std::string& leaf = list->ranges[piece].leaf; listed.insert(leaf).second) {
                patch.leaves.push_back(leaf);
            }
        }
    }
    sort_added(patch.recent_added);
    if (!patch.recent.empty() && listed.insert(patch.recent).second) {
        patch.leaves.push_back(patch.recent);
    }
}

// The recent piece after the patch: the last run's, its files changed in the words' spans and
// those of `patch.recent_added` entered, into `out` with its name in the data; false once it
// would pass a piece's size, and the pieces are to be made anew.
bool patch_recent(const WordsPatch& patch, std::span<const std::string> bytes, SearchIndex& out,
                  std::vector<std::string>& named) {
    std::string_view body;
    if (!patch.recent.empty()) {
        const auto leaf = std::find(patch.leaves.begin(), patch.leaves.end(), patch.recent);
        if (leaf == patch.leaves.end() || !piece_items(bytes[leaf - patch.leaves.begin()], body)) {
            return false;
        }
    }
    std::string json(kPieceStart);
    json += '[';
    bool changed = false;
    std::size_t largest = 0;
    if (!patch_word_piece(body, patch.recent_added, patch.words.spans, json, changed, largest) ||
        json.size() > kPieceBytes) {
        return false;
    }
    json += ']';
    if (json.size() == kPieceStart.size() + 2) return true;  // no word: no recent piece
    SearchPiece piece = search_piece(std::move(json));
    out.data.append(",\"recent\":\"").append(piece.leaf).append("\"");
    named.push_back(piece.leaf);
    if (piece.leaf != patch.recent) out.pieces.push_back(std::move(piece));
    return true;
}

}  // namespace

bool piece_items(std::string_view bytes, std::string_view& items) {
    if (!bytes.starts_with(kPieceStart) || !bytes.ends_with(kPieceEnd)) return false;
    items = bytes.substr(kPieceStart.size(), bytes.size() - kPieceStart.size() - kPieceEnd.size());
    if (!items.starts_with('[') || !items.ends_with(']') || items.size() < 2) return false;
    items = items.substr(1, items.size() - 2);
    return true;
}

bool plan_words_patch(WordsPatch& patch, std::string_view data, const ListSources& sources,
                      const FileKeys& files, std::span<const SearchArea> before,
                      std::span<const SearchArea> now) {
    if (before.size() != now.size()) return false;
    std::vector<Entered> added;
    const std::size_t most = std::max(kMostAdded, sources.files.rows.size() / 2);
    for (std::size_t area = 0, row = 0; area < now.size(); ++area) {
        const SearchArea &was = before[area], &is = now[area];
        if (was.number != is.number || was.first != is.first) return false;
        // The area's files as they were, then any added: an area of as many files has its key
        // already, and only one that grew needs the key of its first files.
        const bool kept =
            is.files == was.files
                ? is.texts == was.texts
                : is.files > was.files &&
                      search_area_key(std::span(files.texts).subspan(row, was.files),
                                      sources.code_page, search_script()) == was.texts;
        // As many files of the same names, in the same order: only descriptions changed, and the
        // names stay as they are.
        const bool named = kept || is.files != was.files || is.names != was.names;
        std::uint32_t from = was.files;  // the first file to enter
        if (!kept) {
            from = 0;
            const PatchSpan span{is.first, is.first + std::max(was.files, is.files), false};
            patch.words.spans.push_back(span);
            if (named) patch.names.spans.push_back(span);
        } else if (is.files > was.files) {
            const PatchSpan span{is.first + was.files, is.first + is.files, true};
            patch.words.spans.push_back(span);
            patch.names.spans.push_back(span);
        }
        for (std::uint32_t n = from; n < is.files; ++n) {
            added.push_back(Entered{row + n, is.first + n, named, kept});
        }
        if (added.size() > most) return false;
        row += is.files;
    }
    patch.chars.spans = patch.words.spans;
    if (patch.words.spans.empty() || !skip(data, "\"words\":") ||
        !read_piece_ranges(data, patch.words.ranges) || !skip(data, ",\"chars\":") ||
        !read_piece_ranges(data, patch.chars.ranges) || !skip(data, ",\"names\":") ||
        !read_piece_ranges(data, patch.names.ranges) || !skip(data, ",\"signs\":") ||
        !read_json_string(data, patch.signs) ||
        (skip(data, ",\"recent\":") && !read_json_string(data, patch.recent)) || !data.empty() ||
        patch.words.ranges.empty() || patch.chars.ranges.empty() || patch.names.ranges.empty()) {
        return false;
    }
    for (PatchedList* list : {&patch.words, &patch.chars, &patch.names}) {
        list->added = std::vector<std::vector<PatchedList::Added>>(list->ranges.size());
    }
    WordReader reader(sources.code_page), tokens(sources.code_page, true);
    for (const Entered& entered : added) enter_file(patch, reader, tokens, sources, entered);
    list_pieces(patch);
    return true;
}

bool apply_words_patch(const WordsPatch& patch, std::span<const std::string> bytes,
                       SearchIndex& out, std::vector<std::string>& named) {
    if (bytes.size() != patch.leaves.size() ||
        !patch_list(patch.words, "\"words\":", true, patch.leaves, bytes, out, named) ||
        !patch_list(patch.chars, ",\"chars\":", true, patch.leaves, bytes, out, named) ||
        !patch_list(patch.names, ",\"names\":", false, patch.leaves, bytes, out, named)) {
        return false;
    }
    out.data += ",\"signs\":";
    append_json_utf8(out.data, patch.signs);
    return patch_recent(patch, bytes, out, named);
}

}  // namespace travex
