#include "run/board_search.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "page/page_key.h"
#include "page/search_page.h"
#include "run/site.h"
#include "search/search_index.h"
#include "search/search_patch.h"
#include "search/search_words.h"

namespace travex {

namespace {

// Whether the search is as the last run made it of the same values: search.htm's key the one
// recorded, and it and every piece the last run published still the files it recorded. Then they
// are kept as they are, and the index is not built.
bool search_unchanged(RunState& run, Board& board, std::uint64_t key) {
    const PageRecord* page = board.before.record(kSearchPage);
    if (page == nullptr || page->key != key) return false;
    std::vector<const PageRecord*> kept;
    for (const PageRecord& record : board.before.records) {
        if (record.leaf != kSearchPage && !is_search_piece(record.leaf)) continue;
        if (!output_is_as_recorded(run, &record, record.key, record.leaf)) {
            return false;
        }
        kept.push_back(&record);
    }
    for (const PageRecord* record : kept) {
        board.now.add_page(record->leaf, record->key);
    }
    board.now.words = board.before.words;
    return true;
}

// The search's words and names after a small change to the files' names and descriptions: the
// last run's pieces that it touches made again from their bytes, which must still be the ones
// recorded, and every other piece kept, as it is still the file recorded; false when that cannot
// be, and the words and names are made anew.
bool patch_words(RunState& run, Board& board, const ListSources& sources, const FileKeys& files,
                 std::vector<SearchPiece>& made) {
    const ManifestWords& before = board.before.words;
    ManifestWords& words = board.now.words;
    WordsPatch patch;
    if (!plan_words_patch(patch, before.data, sources, files, before.areas, words.areas)) {
        return false;
    }
    std::vector<std::string> bytes(patch.leaves.size());
    for (std::size_t i = 0; i < patch.leaves.size(); ++i) {
        const PageRecord* record = board.before.record(patch.leaves[i]);
        if (!read_recorded_page(run, record, made_name(board.directory, patch.leaves[i]),
                                bytes[i]) ||
            bytes_key(bytes[i]) != record->key) {
            return false;
        }
    }
    SearchIndex index;
    std::vector<std::string> named;
    if (!apply_words_patch(patch, bytes, index, named)) return false;
    std::vector<std::string> pieces;
    std::vector<const PageRecord*> kept;
    const std::unordered_set<std::string_view> read(patch.leaves.begin(), patch.leaves.end());
    std::unordered_set<std::string_view> made_again, once;
    for (const SearchPiece& piece : index.pieces) made_again.insert(piece.leaf);
    for (const std::string& leaf : named) {
        if (!once.insert(leaf).second) continue;
        pieces.push_back(leaf);
        if (made_again.contains(leaf)) continue;
        const PageRecord* record = board.before.record(leaf);
        if (!read.contains(leaf) &&
            (record == nullptr || !output_is_as_recorded(run, record, record->key, leaf))) {
            return false;
        }
        kept.push_back(record);
    }
    for (const PageRecord* record : kept) board.now.add_page(record->leaf, record->key);
    words.pieces = std::move(pieces);
    words.data = std::move(index.data);
    made = std::move(index.pieces);
    return true;
}

// The search's words and names: kept when every file has the name and the description lines it
// had, in the same order, and their pieces are as the last run left them; else made, and their
// pieces returned.
std::vector<SearchPiece> search_words(RunState& run, Board& board, const ListSources& sources,
                                      const FileKeys& files) {
    const ManifestWords& before = board.before.words;
    ManifestWords& words = board.now.words;
    words.key = search_words_key(files, sources.code_page, search_script());
    words.areas = search_areas(sources, files, before.areas);
    if (words.key == before.key && words.areas == before.areas &&
        std::all_of(before.pieces.begin(), before.pieces.end(), [&](const std::string& leaf) {
            const PageRecord* record = board.before.record(leaf);
            return record != nullptr && output_is_as_recorded(run, record, record->key, leaf);
        })) {
        words.pieces = before.pieces;
        words.data = before.data;
        for (const std::string& leaf : words.pieces) {
            board.now.add_page(leaf, board.before.record(leaf)->key);
        }
        return {};
    }
    if (std::vector<SearchPiece> made; patch_words(run, board, sources, files, made)) return made;
    SearchIndex index = search_words_index(sources, words.areas);
    words.data = std::move(index.data);
    std::unordered_set<std::string_view> named;
    for (const SearchPiece& piece : index.pieces) {
        if (named.insert(piece.leaf).second) words.pieces.push_back(piece.leaf);
    }
    return std::move(index.pieces);
}

}  // namespace

void write_search(RunState& run, Board& board, const ListSources& sources, const FileKeys& files,
                  std::uint64_t made_of, Publication& publication) {
    const std::uint64_t key = search_key(made_of, search_script());
    if (search_unchanged(run, board, key)) return;
    // An area's rows whose pieces are all as the last run left them are not made again: their
    // names say what they are made of.
    const std::vector<std::vector<SearchPiece>> rows = row_pieces(sources, files);
    std::vector<bool> kept(rows.size());
    for (std::size_t area = 0; area < rows.size(); ++area) {
        kept[area] =
            !rows[area].empty() &&
            std::all_of(rows[area].begin(), rows[area].end(), [&](const SearchPiece& p) {
                return output_is_as_recorded(run, board.before.record(p.leaf), p.key, p.leaf);
            });
        if (!kept[area]) continue;
        for (const SearchPiece& piece : rows[area]) board.now.add_page(piece.leaf, piece.key);
    }
    std::vector<SearchPiece> made = search_words(run, board, sources, files);
    SearchIndex index =
        build_search_index(sources, board.now.words.data, board.now.words.areas, rows, kept);
    std::move(made.begin(), made.end(), std::back_inserter(index.pieces));
    std::unordered_set<std::string_view> written;
    for (const SearchPiece& piece : index.pieces) {
        if (!written.insert(piece.leaf).second) continue;
        write_if_changed(run, board, piece.leaf, piece.key, piece.bytes,
                         board.before.record(piece.leaf), publication, Output::search_piece);
    }
    Text out;
    append_search_page(out, sources, index.data, latin_fold_table());
    write_if_changed(run, board, kSearchPage, key, out, board.before.record(kSearchPage),
                     publication, Output::search_page);
}

}  // namespace travex
