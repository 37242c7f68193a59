#include "run/board.h"

#include "area/area_record.h"
#include "host/process.h"
#include "page/board_data.h"
#include "page/contents_page.h"
#include "page/feeds.h"
#include "page/outputs.h"
#include "page/page_cuts.h"
#include "page/page_key.h"
#include "run/board_search.h"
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

void hand_over(OpenedPage& page, Text& bytes, Publication& publication, Output kind) {
    page.file.put(bytes);
    publication.add(page.file, commit_order(kind));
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
    return !output_is_as_recorded(run, board.before.record(leaf), key, leaf);
}

// The pages of all files, each rendered unless it is as its key (of `keys`) recorded it.
void write_all_files(RunState& run, Board& board, const std::vector<PageCut>& cuts,
                     const std::vector<std::uint64_t>& keys, Publication& publication) {
    Text out;
    for (std::size_t number = 1; number <= keys.size(); ++number) {
        const std::string leaf = all_files_page(number);
        if (!to_render(run, board, leaf, keys[number - 1])) continue;
        OpenedPage page = open_whole(run, board, made_name(board.directory, leaf), kHeadTemplate,
                                     kFootTemplate, "the page");
        append_all_files(out, list_sources(board, *page.head, *page.foot, board.new_link), cuts,
                         number);
        hand_over(page, out, publication, Output::all_files);
    }
}

// The files dated more than a day after `today`, which are not new: named once per area.
void warn_future_files(RunState& run, const ListSources& sources, const Date& today) {
    const ListedFiles& files = sources.files;
    // The rows of an area must lie together for one warning each. With rows of areas 0, 0 and 2,
    // the inner loop stops at row 2 and then at 3; area 1, without rows, is not looked at.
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
        // `area` is a place in `sources.areas`, not the number the warning shows.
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
    const Text index_time = rfc3339_time(updated);
    NameUuids uuids;
    Text out;
    append_feed(out, sources, fresh, -1, index_time, uuids);
    write_if_changed(run, board, kBoardFeed, bytes_key(out), out, board.before.record(kBoardFeed),
                     publication, Output::board_feed);
    for (std::size_t i = 0; i < sources.areas.size(); ++i) {
        if (!sources.areas[i].stale.empty()) continue;
        // An area's feed with no entries keeps the time it had, so that an upload elsewhere on
        // the board does not show every area as updated.
        const long number = sources.areas[i].number;
        const ManifestArea* last = board.before.area(number);
        const Text& kept =
            last != nullptr && !last->feed_updated.empty() ? last->feed_updated : index_time;
        out.clear();
        // The manifest holds each row of the index at its place.
        board.now.areas[i].feed_updated =
            append_feed(out, sources, fresh, static_cast<int>(i), kept, uuids);
        const std::string leaf = area_feed_of(number);
        write_if_changed(run, board, leaf, bytes_key(out), out, board.before.record(leaf),
                         publication, Output::area_feed);
    }
}

}  // namespace

void write_if_changed(RunState& run, Board& board, const std::string& leaf, std::uint64_t key,
                      std::string_view bytes, const PageRecord* last, Publication& publication,
                      Output kind) {
    board.now.add_page(leaf, key);
    if (output_is_as_recorded(run, last, key, leaf)) return;
    PageFile file = open_page(run, made_name(board.directory, leaf));
    file.put(bytes);
    publication.add(file, commit_order(kind));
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
        hand_over(page, out, publication, Output::index);
    }
    append_board_json(out, value);
    write_if_changed(run, board, kBoardJson, bytes_key(out), out, board.before.record(kBoardJson),
                     publication, Output::board_data);
    out.clear();
    screen.write_line("done.");
    // What the lists and the search are made of, hashed once for all.
    const ListSources sources =
        list_sources(board, board.templates.read(run, kHeadTemplate),
                     board.templates.read(run, kFootTemplate), board.new_link);
    const FileKeys files = file_keys(sources);
    const std::vector<PageCut> cuts =
        all_files_cuts(board.files.rows, board.published, board.before.page_starts);
    board.now.page_starts = page_starts(board.files.rows, board.published, cuts);
    const std::vector<std::uint64_t> all_files = all_files_keys(sources, files, cuts);
    const std::uint64_t made_of = sources_key(sources, all_files);
    if (days > 0) {
        warn_future_files(run, sources, date_of_time(now));
        screen.write_open("Writing new files...");
        if (to_render(run, board, kNewFilesPage, new_files_key(made_of, date_of_time(now), days))) {
            OpenedPage page = open_whole(run, board, made_name(board.directory, kNewFilesPage),
                                         kHeadTemplate, kFootTemplate, "the page");
            const ListSources sources = list_sources(board, *page.head, *page.foot, Text());
            append_new_files(out, sources, date_of_time(now), days);
            hand_over(page, out, publication, Output::new_files);
        }
        write_feeds(run, board, sources, date_of_time(now), days, value.updated, publication);
        screen.write_line("done.");
    }
    screen.write_open("Writing all files...");
    write_all_files(run, board, cuts, all_files, publication);
    write_search(run, board, sources, files, made_of, publication);
    screen.write_line("done.");
}

std::vector<std::string> area_files_of(long area) {
    std::vector<std::string> files;
    for (const OutputKind& kind : output_kinds()) {
        if (kind.owner == Owner::area && kind.output != Output::area_page) {
            files.push_back(output_name(kind.output, static_cast<std::uint64_t>(area)));
        }
    }
    return files;
}

namespace {

// A file of an area whose bytes the area's run made only when the one the last run wrote is not
// as recorded: with none made, that one stays. A key of 0 is no such file at all (no file to
// sum, no archive).
void keep_or_write(RunState& run, Board& board, const std::string& leaf, std::uint64_t key,
                   std::string_view bytes, Publication& publication, Output kind) {
    if (key == 0) return;
    if (bytes.empty()) {
        board.now.add_page(leaf, key);
        return;
    }
    write_if_changed(run, board, leaf, key, bytes, board.before.record(leaf), publication, kind);
}

}  // namespace

void write_area_files(RunState& run, Board& board, const Area& area, const PublishedArea& done,
                      Publication& publication) {
    const long n = area.number;
    keep_or_write(run, board, sums_file_of(n), done.sums_key, done.sums, publication,
                  Output::area_sums);
    keep_or_write(run, board, area_json_of(n), done.data_key, done.json, publication,
                  Output::area_data);
    keep_or_write(run, board, contents_page_of(n), done.contents_key, done.contents, publication,
                  Output::area_contents);
}

}  // namespace travex
