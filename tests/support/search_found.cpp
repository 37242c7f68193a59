/*
 * Carries two boards through the index and back to plain sets that can be compared. A SearchBoard
 * lays its files out as the index's sources, patch_board patches the index of one board for
 * another and also makes that second index from nothing, and read_found turns each index into a
 * Found. On the way Reader checks the order, ranges and numbers of what the pieces hold. A reading
 * stops at its first fault, which comes back as text, and first_difference then says where two
 * sound readings part.
 */
#include "support/search_found.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "page/json_text.h"
#include "search/character_lists.h"
#include "search/search_patch.h"
#include "search/search_words.h"
#include "support/steps.h"

namespace travex::testing {

std::string first_difference(const Found& a, const Found& b) {
    using Lists = std::map<std::string, std::set<Place>>;
    // A word that is not there counts as one that finds no file, so a word held by only one side
    // shows up as a difference instead of a failed lookup.
    const auto files = [](const Lists& lists, const std::string& word) {
        const auto at = lists.find(word);
        return at == lists.end() ? std::set<Place>() : at->second;
    };
    for (const auto member : {&Found::words, &Found::chars}) {
        // The words of both sides are walked, since a walk over those of `a` alone would miss a
        // word that only `b` holds. Sets of one size can still differ, so the two counts in the
        // message may be equal.
        for (const Found* found : {&a, &b}) {
            for (const auto& found_word : found->*member) {
                const std::string& word = found_word.first;
                const std::set<Place> one = files(a.*member, word), other = files(b.*member, word);
                if (one != other) {
                    return "\"" + word + "\" finds " + std::to_string(one.size()) +
                           " files, against " + std::to_string(other.size());
                }
            }
        }
    }
    for (const auto& [name, place] : a.names) {
        if (a.names.count({name, place}) != b.names.count({name, place})) {
            return "\"" + name + "\" of area " + std::to_string(place.first) + ", place " +
                   std::to_string(place.second) + ", is found otherwise";
        }
    }
    // The loop showed that each name of `a` is in `b` equally often, so equal totals leave no room
    // for more in `b`. With one name in `a` and that name and another in `b`, the loop passes and
    // the sizes 1 and 2 tell them apart.
    if (a.names.size() == b.names.size()) return std::string();
    return std::to_string(a.names.size()) + " names found, against " +
           std::to_string(b.names.size());
}

SearchBoard::SearchBoard(const std::vector<SearchFile>& files, std::uint32_t count, int page)
    : code_page(page) {
    for (std::uint32_t a = 0; a < count; ++a) {
        IndexArea& area = areas.emplace_back();
        area.number = 10 + a;
        area.name = "Area";
        area.page = "area" + std::to_string(10 + a) + ".htm";
    }
    std::vector<DescriptionLine> lines;
    for (const SearchFile& file : files) {
        lines.clear();
        // A description without "\n" gives one line, even when it is empty, and one that ends in
        // "\n" gives an empty last line. For "a\nb" the ends are 1 and 3, and the second, being
        // the size, stops the loop.
        for (std::size_t at = 0;;) {
            const std::size_t end = std::min(file.line.find('\n', at), file.line.size());
            lines.push_back(
                DescriptionLine{file.line.data() + at, static_cast<std::uint32_t>(end - at)});
            if (end == file.line.size()) break;
            at = end + 1;
        }
        BoardRow row;
        row.name = file.name;
        row.href = file.name;
        row.lines = lines;
        listed.add(row, file.area);
    }
    // Made last, as the keys are worked out from the areas and files filled in above.
    keys = file_keys(of());
}

ListSources SearchBoard::of() const {
    return {areas, listed, code_page, "Board", "index.html", "", none, none};
}

namespace {

// The 32 last digits of a step, then the 16 digits that may stand above them. Strings are checked
// against these before numbers_of_steps, which would make a wrong number of another character
// without a word. "B3" is 1 * 32 + 3, or 35.
constexpr const char* kStepDigits = "0123456789abcdefghijklmnopqrstuvABCDEFGHIJKLMNOP";

// Takes `what` off the front of `in`; on a mismatch `in` stays as it was, so a caller can try for
// an optional member and go on.
bool skip(std::string_view& in, std::string_view what) {
    if (!in.starts_with(what)) return false;
    in.remove_prefix(what.size());
    return true;
}

struct Reader {
    std::span<const SearchPiece> pieces;
    std::span<const SearchArea> areas;
    Found& found;
    std::string fault;

    // Returns false, so that a check can note its fault and give up in one statement. Callers stop
    // at the first false, which keeps the first fault from being written over.
    bool fail(std::string why) {
        fault = std::move(why);
        return false;
    }
    // The items of the piece of `range`, or false.
    bool items_of(const PieceRange& range, std::string_view& items) {
        for (const SearchPiece& piece : pieces) {
            if (piece.leaf != range.leaf) continue;
            return piece_items(piece.bytes, items) || fail(range.leaf + " is no piece");
        }
        return fail(range.leaf + " is named but not there");
    }
    // Turns a number that counts through all areas into a place in one of them: with an area whose
    // first is 5 and which has 3 files, 6 is its place 1 and 8 is not in it. Testing `n >=
    // area.first` first keeps the unsigned subtraction from wrapping.
    bool place(std::uint32_t n, Place& at) {
        for (const SearchArea& area : areas) {
            if (n >= area.first && n - area.first < area.files) {
                at = Place{area.number, n - area.first};
                return true;
            }
        }
        return fail(std::to_string(n) + " is no file");
    }
    // Whether `key` lies in the range of piece `j` of `ranges`.
    bool in_range(const std::vector<PieceRange>& ranges, std::size_t j, const std::string& key) {
        // A range runs from its own first key up to, but not including, the next piece's. The
        // first piece has no lower bound and the last no upper one, so a piece that stands alone,
        // as the recent one does, takes any key.
        if ((j == 0 || key >= ranges[j].first) &&
            (j + 1 == ranges.size() || key < ranges[j + 1].first)) {
            return true;
        }
        return fail("\"" + key + "\" is outside the range of " + ranges[j].leaf);
    }
    // The words of `ranges`' pieces into `into`; those of the recent piece give the characters
    // they hold too.
    bool words(const std::vector<PieceRange>& ranges, std::map<std::string, std::set<Place>>& into,
               bool recent = false) {
        // Kept across the pieces, so the order must hold from the end of one to the start of the
        // next as well.
        std::string last;
        std::vector<KeyCharacter> characters;
        for (std::size_t j = 0; j < ranges.size(); ++j) {
            std::string_view items;
            if (!items_of(ranges[j], items)) return false;
            // The items are pairs of a word and its steps, with a comma before each pair but the
            // first. A piece without items is accepted.
            for (bool first = true; !items.empty(); first = false) {
                std::string word, steps;
                if ((!first && !skip(items, ",")) || !read_json_string(items, word) ||
                    !skip(items, ",") || !read_json_string(items, steps) ||
                    steps.find_first_not_of(kStepDigits) != std::string::npos) {
                    return fail(ranges[j].leaf + " holds no word at its place");
                }
                // Refuses a repeated word too, and an empty one, as `last` begins empty; that is
                // why word[0] may be read below.
                if (word <= last) return fail("\"" + word + "\" is out of order");
                if (!in_range(ranges, j, word)) return false;
                last = word;
                if (recent && word[0] != ' ') key_characters(word, characters);
                for (const std::uint32_t n : numbers_of_steps(steps)) {
                    Place at;
                    if (!place(n, at)) return false;
                    into[word].insert(at);
                    if (!recent || word[0] == ' ') continue;
                    // The characters of a recent word join the same sets that the character lists
                    // fill, so an index with a recent piece can equal one that has these files in
                    // its lists.
                    for (const KeyCharacter& c : characters) {
                        found.chars[character_key(c.text, false)].insert(at);
                        if (c.whole) found.chars[character_key(c.text, true)].insert(at);
                    }
                }
            }
        }
        return true;
    }
    // Each file's name as the page shows it and its key, by its place.
    bool names(const std::vector<PieceRange>& ranges,
               const std::map<Place, std::pair<std::string, std::string>>& files) {
        for (std::size_t j = 0; j < ranges.size(); ++j) {
            std::string_view items;
            if (!items_of(ranges[j], items)) return false;
            std::string keys, numbers;
            if (!read_json_string(items, keys) || !skip(items, ",") ||
                !read_json_string(items, numbers) || !items.empty()) {
                return fail(ranges[j].leaf + " holds no names");
            }
            if (numbers.find_first_not_of(kStepDigits) != std::string::npos) {
                return fail(ranges[j].leaf + " holds no numbers of names");
            }
            // The numbers here stand each for itself, not as a step from the one before: "31"
            // gives 3 and 1, where a word's steps would give 3 and 4.
            const std::vector<std::uint32_t> of = numbers_of_steps(numbers, true);
            std::vector<std::string> key;  // each name's, the blanks between them
            // Without this an empty piece would yield one empty key against no number. An empty
            // string with one number is still read as a single empty key.
            const bool none = keys.empty() && of.empty();
            for (std::size_t at = 0; !none && at <= keys.size();) {
                const std::size_t end = std::min(keys.find(' ', at), keys.size());
                key.push_back(keys.substr(at, end - at));
                at = end + 1;
            }
            if (key.size() != of.size()) {
                return fail(ranges[j].leaf + " holds " + std::to_string(key.size()) +
                            " names and " + std::to_string(of.size()) + " numbers");
            }
            for (std::size_t i = 0; i < key.size(); ++i) {
                Place where;
                if (!place(of[i], where)) return false;
                // `areas` must number the files of this same board, as `at` throws for a place the
                // board does not have.
                const auto& [shown, file_key] = files.at(where);
                if (key[i] != file_key) {
                    return fail("\"" + key[i] + "\" is not the name of its file");
                }
                if (!in_range(ranges, j, key[i])) return false;
                found.names.emplace(shown, where);
            }
        }
        return true;
    }
};

}  // namespace

std::string read_found(std::string_view data, std::span<const SearchPiece> pieces,
                       std::span<const SearchArea> areas, const SearchBoard& board, Found& found) {
    std::map<Place, std::pair<std::string, std::string>> files;
    for (std::size_t row = 0, first = 0; row < board.listed.rows.size(); ++row) {
        const ListedFiles::Row& file = board.listed.rows[row];
        // A row's place counts from the first row of its area, so rows of areas 0, 0, 1 get places
        // 0, 1, 0. This needs the rows of an area to stand together.
        if (row > 0 && file.area != board.listed.rows[row - 1].area) first = row;
        const std::string_view name = board.listed.name(file);
        std::string json, shown, key;
        // Writing the name as JSON and reading it back gives the text that the page would get from
        // it.
        append_json_string(json, name, board.code_page);
        std::string_view in = json;
        read_json_string(in, shown);
        append_name_key(key, name, board.code_page);
        const Place place{board.areas[file.area].number, static_cast<std::uint32_t>(row - first)};
        files.emplace(place, std::pair(shown, key));
    }
    found = Found();
    Reader reader{pieces, areas, found, {}};
    std::vector<PieceRange> words, chars, names;
    if (!skip(data, "\"words\":") || !read_piece_ranges(data, words) ||
        !skip(data, ",\"chars\":") || !read_piece_ranges(data, chars) ||
        !skip(data, ",\"names\":") || !read_piece_ranges(data, names) ||
        !skip(data, ",\"signs\":") || !read_json_string(data, found.signs)) {
        return "the data lists no words, characters, names and signs";
    }
    // The recent piece, of the files added since the pieces were made, holds words in order too.
    std::string recent;
    if (skip(data, ",\"recent\":") && !read_json_string(data, recent)) {
        return "the data's recent piece is no name";
    }
    // The order matters: each reading runs only when those before it found no fault, and the
    // names' own result can be dropped because the fault is kept in the reader.
    if (reader.words(words, found.words) && reader.words(chars, found.chars) &&
        (recent.empty() || reader.words({PieceRange{"", recent}}, found.words, true))) {
        reader.names(names, files);
    }
    return reader.fault;
}

Patched patch_board(const SearchBoard& before, const SearchBoard& after) {
    Patched out;
    // The new numbering is worked out from the old one, and both indexes of `after` are then read
    // with it.
    const std::vector<SearchArea> was = search_areas(before.of(), before.keys, {});
    const SearchIndex last = search_words_index(before.of(), was);
    const std::vector<SearchArea> now = search_areas(after.of(), after.keys, was);
    const auto piece_of = [&last](const std::string& leaf) -> const SearchPiece* {
        for (const SearchPiece& piece : last.pieces) {
            if (piece.leaf == leaf) return &piece;
        }
        return nullptr;
    };
    WordsPatch patch;
    if (!plan_words_patch(patch, last.data, after.of(), after.keys, was, now)) {
        out.refused = true;
        return out;
    }
    std::vector<std::string> bytes;
    for (const std::string& leaf : patch.leaves) {
        const SearchPiece* piece = piece_of(leaf);
        if (piece == nullptr) {
            out.fault = "the patch reads " + leaf + ", which is no piece";
            return out;
        }
        bytes.push_back(piece->bytes);
    }
    SearchIndex index;
    std::vector<std::string> named;
    if (!apply_words_patch(patch, bytes, index, named)) {
        out.refused = true;
        return out;
    }
    // Counted before the kept pieces are added below, or they would count as made.
    out.made = index.pieces.size();
    for (const std::string& leaf : named) {
        // A name that the last index lacks is passed over here: it is either a piece just made, or
        // read_found reports it as not there.
        if (const SearchPiece* piece = piece_of(leaf); piece != nullptr) {
            index.pieces.push_back(*piece);  // kept
        }
    }
    out.fault = read_found(index.data, index.pieces, now, after, out.patched);
    out.index = index;
    out.now = now;
    const SearchIndex anew = search_words_index(after.of(), now);
    // The new index is read even when the patched one had a fault, so `anew` is filled in, but
    // only the first fault is kept.
    if (const std::string fault = read_found(anew.data, anew.pieces, now, after, out.anew);
        out.fault.empty()) {
        out.fault = fault;
    }
    // The patched signs may keep those of a name taken out, but lack none.
    for (const char c : out.anew.signs) {
        if (out.fault.empty() && out.patched.signs.find(c) == std::string::npos) {
            out.fault = std::string("the patched names lack the sign ") + c;
        }
    }
    return out;
}

}  // namespace travex::testing
