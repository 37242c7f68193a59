#include "run/board.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "area/area_record.h"
#include "host/process.h"
#include "page/board_data.h"
#include "page/contents_page.h"
#include "page/feeds.h"
#include "page/page_key.h"
#include "page/search_page.h"
#include "run/page_sources.h"
#include "run/site.h"

namespace travex {

namespace {

// A page of the board opened beside its templates, both read: ready to be rendered whole.
OpenedPage open_whole(RunState& run, Board& board, const DosName& name, const char* head,
                      const char* foot, std::string_view what) {
    OpenedPage page =
        open_beside_templates(run, board.templates, name, head, foot, {config_file()}, what);
    read_foot(run, board.templates, page);
    return page;
}

void hand_over(OpenedPage& page, Text& bytes, Publication& publication, Rank rank) {
    page.file.put(bytes);
    publication.add(page.file, rank);
    bytes.clear();
}

// What the lists are made of, rendered with `head` and `foot`, linking the new files' page
// `new_link` (none on that page itself).
ListSources list_sources(const Board& board, const Template& head, const Template& foot,
                         const Text& new_link) {
    return ListSources{board.published,
                       board.files,
                       board.code_page,
                       board.board_name,
                       board.index_link,
                       new_link,
                       head,
                       foot,
                       board.fallback};
}

// Whether the page `leaf`, made of `key`, is to be rendered: not when it is as the last run
// recorded it.
bool to_render(RunState& run, Board& board, const std::string& leaf, std::uint64_t key) {
    board.now.records.push_back(PageRecord{leaf, key, {}});
    board.now.pages.push_back(leaf);
    return !page_is_as_recorded(run, board.before.record(leaf), key,
                                made_name(board.directory, leaf));
}

// The pages of all files, each rendered unless it is as its key (of `keys`) recorded it.
void write_all_files(RunState& run, Board& board, const std::vector<std::uint64_t>& keys,
                     Publication& publication) {
    Text out;
    for (std::size_t number = 1; number <= keys.size(); ++number) {
        const std::string leaf = all_files_page(number);
        if (!to_render(run, board, leaf, keys[number - 1])) continue;
        OpenedPage page = open_whole(run, board, made_name(board.directory, leaf), kHeadTemplate,
                                     kFootTemplate, "the page");
        append_all_files(out, list_sources(board, *page.head, *page.foot, board.new_link), number);
        hand_over(page, out, publication, Rank::list);
    }
}

// Whether the search is as the last run made it of the same values: search.htm's key the one
// recorded, and it and every piece the last run published still the files it recorded. Then they
// are kept as they are, and the index is not built.
bool search_unchanged(RunState& run, Board& board, std::uint64_t key) {
    const PageRecord* page = board.before.record(kSearchPage);
    if (page == nullptr || page->key != key) return false;
    std::vector<const PageRecord*> kept;
    for (const PageRecord& record : board.before.records) {
        if (record.leaf != kSearchPage && !is_search_piece(record.leaf)) continue;
        if (!page_is_as_recorded(run, &record, record.key,
                                 made_name(board.directory, record.leaf))) {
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

// The records of the last run's pages by their leaves.
using LastRecords = std::unordered_map<std::string_view, const PageRecord*>;

const PageRecord* last_of(const LastRecords& last, std::string_view leaf) {
    const auto found = last.find(leaf);
    return found == last.end() ? nullptr : found->second;
}

// The search's words and names: kept when every file has the name and the description lines it
// had, in the same order, and their pieces are as the last run left them; else made, and their
// pieces returned.
std::vector<SearchPiece> search_words(RunState& run, Board& board, const ListSources& sources,
                                      const LastRecords& last) {
    const ManifestWords& before = board.before.words;
    ManifestWords& words = board.now.words;
    words.key = search_words_key(sources, search_script());
    if (words.key == before.key &&
        std::all_of(before.pieces.begin(), before.pieces.end(), [&](const std::string& leaf) {
            const PageRecord* record = last_of(last, leaf);
            return record != nullptr &&
                   page_is_as_recorded(run, record, record->key, made_name(board.directory, leaf));
        })) {
        words.pieces = before.pieces;
        words.data = before.data;
        for (const std::string& leaf : words.pieces) {
            board.now.add_page(leaf, last_of(last, leaf)->key);
        }
        return {};
    }
    SearchIndex index = search_words_index(sources);
    words.data = std::move(index.data);
    std::unordered_set<std::string_view> named;
    for (const SearchPiece& piece : index.pieces) {
        if (named.insert(piece.leaf).second) words.pieces.push_back(piece.leaf);
    }
    return std::move(index.pieces);
}

// search.htm and the pieces of its index of `sources`, which go in place before it names them.
// A piece of words or names is named by its bytes' hash, which keys it too, and two alike are one
// file; a piece of rows by what it is made of.
void write_search(RunState& run, Board& board, const ListSources& sources, std::uint64_t made_of,
                  Publication& publication) {
    const std::uint64_t key = search_key(made_of, search_script());
    if (search_unchanged(run, board, key)) return;
    LastRecords last;
    for (const PageRecord& record : board.before.records) last.emplace(record.leaf, &record);
    // An area's rows whose pieces are all as the last run left them are not made again: their
    // names say what they are made of.
    const std::vector<std::vector<SearchPiece>> rows = row_pieces(sources);
    std::vector<bool> kept(rows.size());
    for (std::size_t area = 0; area < rows.size(); ++area) {
        kept[area] = !rows[area].empty() &&
                     std::all_of(rows[area].begin(), rows[area].end(), [&](const SearchPiece& p) {
                         return page_is_as_recorded(run, last_of(last, p.leaf), p.key,
                                                    made_name(board.directory, p.leaf));
                     });
        if (!kept[area]) continue;
        for (const SearchPiece& piece : rows[area]) board.now.add_page(piece.leaf, piece.key);
    }
    std::vector<SearchPiece> made = search_words(run, board, sources, last);
    SearchIndex index = build_search_index(sources, board.now.words.data, rows, kept);
    std::move(made.begin(), made.end(), std::back_inserter(index.pieces));
    std::unordered_set<std::string_view> written;
    for (const SearchPiece& piece : index.pieces) {
        if (!written.insert(piece.leaf).second) continue;
        write_if_changed(run, board, piece.leaf, piece.key, piece.bytes, last_of(last, piece.leaf),
                         publication, Rank::leaf);
    }
    Text out;
    append_search_page(out, sources, index);
    write_if_changed(run, board, kSearchPage, key, out, last_of(last, kSearchPage), publication,
                     Rank::list);
}

// The files dated more than a day after `today`, which are not new: named once per area.
void warn_future_files(RunState& run, const ListSources& sources, const Date& today) {
    const ListedFiles& files = sources.files;
    for (std::size_t at = 0; at < files.rows.size();) {
        const std::uint32_t area = files.rows[at].area;
        long late = 0;
        std::string_view first;
        for (; at < files.rows.size() && files.rows[at].area == area; ++at) {
            const ListedFiles::Row& row = files.rows[at];
            if (!dated_after_tomorrow(row.date, today)) continue;
            if (late++ == 0) first = files.name(row);
        }
        if (late == 0) continue;
        const IndexArea& shown = sources.areas[area];
        run.console.warn("area " + std::to_string(shown.number) + " (" + shown.name +
                         "): " + std::to_string(late) + (late == 1 ? " file is" : " files are") +
                         " dated more than a day after " + date_text(today) +
                         " and not shown as new: " + Text(first));
    }
}

// new.xml, and area<n>.xml for each area published now; an area that failed keeps its own.
void write_feeds(RunState& run, Board& board, const ListSources& sources, const Date& today,
                 int days, std::int64_t updated, Publication& publication) {
    const std::vector<FeedFile> fresh = feed_files(sources, today, days);
    Text out;
    append_feed(out, sources, fresh, -1, updated);
    write_if_changed(run, board, kBoardFeed, bytes_key(out), out, board.before.record(kBoardFeed),
                     publication, Rank::list);
    for (std::size_t i = 0; i < sources.areas.size(); ++i) {
        if (!sources.areas[i].stale.empty()) continue;
        out.clear();
        append_feed(out, sources, fresh, static_cast<int>(i), updated);
        const std::string leaf = area_feed_of(sources.areas[i].number);
        write_if_changed(run, board, leaf, bytes_key(out), out, board.before.record(leaf),
                         publication, Rank::list);
    }
}

}  // namespace

void write_if_changed(RunState& run, Board& board, const std::string& leaf, std::uint64_t key,
                      std::string_view bytes, const PageRecord* last, Publication& publication,
                      Rank rank) {
    const DosName name = made_name(board.directory, leaf);
    board.now.add_page(leaf, key);
    if (page_is_as_recorded(run, last, key, name)) return;
    PageFile file = open_page(run, name);
    file.put(bytes);
    publication.add(file, rank);
}

void write_board_pages(RunState& run, Board& board, const DosName& index, int days,
                       Publication& publication) {
    Console& screen = run.console;
    const std::int64_t now = host::clock_seconds();
    Text out;
    screen.write_open("Writing index...");
    const BoardIndex value{board.published, board.updated >= 0 ? board.updated : board.fallback,
                           board.code_page, board.board_name,
                           board.new_link,  kAllFilesPage};
    const std::uint64_t key = index_key(value, board.templates.read(run, kIndexHeadTemplate),
                                        board.templates.read(run, kIndexFootTemplate));
    board.now.records.push_back(PageRecord{board.index_link, key, {}});
    if (!page_is_as_recorded(run, board.before.record(board.index_link), key, index)) {
        OpenedPage page =
            open_whole(run, board, index, kIndexHeadTemplate, kIndexFootTemplate, "the index");
        append_index(out, value, *page.head, *page.foot);
        hand_over(page, out, publication, Rank::index);
    }
    append_board_json(out, value);
    write_if_changed(run, board, kBoardJson, bytes_key(out), out, board.before.record(kBoardJson),
                     publication, Rank::list);
    out.clear();
    screen.write_line("done.");
    // What the lists and the search are made of, hashed once for all.
    const ListSources sources =
        list_sources(board, board.templates.read(run, kHeadTemplate),
                     board.templates.read(run, kFootTemplate), board.new_link);
    const std::vector<std::uint64_t> all_files = all_files_keys(sources);
    const std::uint64_t made_of = sources_key(sources, all_files);
    if (days > 0) {
        warn_future_files(run, sources, date_of_time(now));
        screen.write_open("Writing new files...");
        if (to_render(run, board, kNewFilesPage, new_files_key(made_of, date_of_time(now), days))) {
            OpenedPage page = open_whole(run, board, made_name(board.directory, kNewFilesPage),
                                         kHeadTemplate, kFootTemplate, "the page");
            const ListSources sources = list_sources(board, *page.head, *page.foot, Text());
            append_new_files(out, sources, date_of_time(now), days);
            hand_over(page, out, publication, Rank::list);
        }
        // After the page it links, as the commit puts a rank's files in place in this order.
        write_feeds(run, board, sources, date_of_time(now), days, value.updated, publication);
        screen.write_line("done.");
    }
    screen.write_open("Writing all files...");
    write_all_files(run, board, all_files, publication);
    write_search(run, board, sources, made_of, publication);
    screen.write_line("done.");
}

std::vector<std::string> area_files_of(long area) {
    return {area_feed_of(area), area_json_of(area), sums_file_of(area), contents_page_of(area)};
}

void write_area_files(RunState& run, Board& board, const Area& area, const PublishedArea& done,
                      Publication& publication) {
    const long n = area.number;
    if (const std::string sums = sums_file_of(n); !done.sums.empty()) {  // else none to sum
        write_if_changed(run, board, sums, bytes_key(done.sums), done.sums,
                         board.before.record(sums), publication, Rank::leaf);
    }
    const std::string data = area_json_of(n);
    if (done.json.empty()) {  // the data the last run wrote stays
        board.now.add_page(data, done.data_key);
    } else {
        write_if_changed(run, board, data, done.data_key, done.json, board.before.record(data),
                         publication, Rank::leaf);
    }
    if (done.contents_key == 0) return;  // an area without archives
    const std::string leaf = contents_page_of(n);
    if (done.contents.empty()) {  // the page the last run wrote stays
        board.now.add_page(leaf, done.contents_key);
        return;
    }
    write_if_changed(run, board, leaf, done.contents_key, done.contents, board.before.record(leaf),
                     publication, Rank::leaf);
}

}  // namespace travex
