#include "run/board_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "area/area_record.h"
#include "host/directories.h"
#include "host/process.h"
#include "host/regular_files.h"
#include "host/site.h"
#include "host/terminal.h"
#include "io/names.h"
#include "page/board_data.h"
#include "page/contents_page.h"
#include "page/feeds.h"
#include "page/outputs.h"
#include "page/page_key.h"
#include "run/area_run.h"
#include "run/board.h"
#include "run/board_plan.h"
#include "run/ends.h"
#include "run/page_set.h"
#include "run/page_sources.h"
#include "run/site.h"

namespace travex {

namespace {

// The index's directory as typed, with its last "/" or "\", or empty for the current one.
Text index_directory(const Text& index) {
    const Text cleaned = clean_text(index);
    const std::size_t slash = cleaned.find_last_of("/\\");
    return slash == Text::npos ? Text() : cleaned.substr(0, slash + 1);
}

// The directory the index goes in must be there: the run makes no web root, and says which one it
// did not find as the command line typed it.
void refuse_missing_web_root(RunState& run, const DosName& index, const Text& directory) {
    host::Fd parent;
    const host::HostStatus status = host::open_parent(run.walk, index.host, parent);
    if (status.error == host::kDosPathNotFound || status.system_error == ENOENT ||
        status.system_error == ENOTDIR) {
        const Text shown =
            directory.size() > 1 ? directory.substr(0, directory.size() - 1) : directory;
        raise_error(kPathNotFound, "the web root " + shown + " does not exist");
    }
}

// The run's last console line: what became of the areas, and what it cost. A quiet run shows it
// only when an area failed.
void show_summary(RunState& run, const Board& board, std::size_t replaced, std::size_t removed,
                  std::int64_t started) {
    std::size_t files = 0;
    for (const IndexArea& area : board.published) files += static_cast<std::size_t>(area.files);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f",
                  static_cast<double>(host::milliseconds_now() - started) / 1000.0);
    const auto counted = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    const Text line = "Board: " + counted(board.written, "area", "areas") + " published, " +
                      std::to_string(board.skipped_areas.size()) + " skipped, " +
                      std::to_string(board.failed) + " failed; " + counted(files, "file", "files") +
                      "; " + counted(replaced, "page", "pages") + " replaced, " +
                      std::to_string(removed) + " removed; " + seconds + " s";
    if (board.failed > 0) {
        run.console.report(line);
    } else {
        run.console.write_line(line);
    }
}

// The name of an area's page: made by the run, used exactly as made.
std::string page_of(const Area& area) {
    return output_name(Output::area_page, static_cast<std::uint64_t>(area.number));
}

// An area a visitor may not see: no page and no row, and what was left for it goes once the new
// board is in place (`remove_unpublished`).
void skip_area(RunState& run, const Area& area, const Text& why, Board& board) {
    run.console.write_line("Skipping area " + std::to_string(area.number) + ": " + why + ".");
    board.skipped_areas.push_back(area.number);
}

// Why an area's page is the one an earlier run left.
Text stale_reason(const RunStop& stop, const ManifestArea& last) {
    const Text why = stop.kind == EndKind::fatal ? Text("its listing changed while it was read")
                                                 : Text(error_text(stop.error));
    return "not updated since " + updated_text(last.updated) + ": " + why;
}

// An area that failed keeps its page and its row as the last run published them.
void keep_last_page(Board& board, const Area& area, const RunStop& stop) {
    const ManifestArea* last = board.before.area(area.number);
    if (last == nullptr || !board.before.has_page(last->page)) return;
    board.published.push_back(IndexArea{area.number, area.name, last->page, last->files,
                                        last->bytes, last->newest, last->updated,
                                        stale_reason(stop, *last)});
    board.updated = std::max(board.updated, last->updated);
    board.now.areas.push_back(*last);
    // Its feed, data and checksums stay as well, as they tell of the files of the kept page.
    std::vector<std::string> kept = area_files_of(area.number);
    kept.insert(kept.begin(), last->page);
    for (const std::string& leaf : kept) {
        if (!board.before.has_page(leaf)) continue;
        board.now.pages.push_back(leaf);
        if (const PageRecord* record = board.before.record(leaf)) {
            board.now.records.push_back(*record);
        }
    }
}

// Publishes one area a visitor may see; an area that fails keeps its old page and the run goes on.
// Either way the directories the area's names walked are let go.
// What an area's run takes from the board's: where its rows and files go, and what the last run
// made of it.
BoardShare share_of(Board& board, const Area& area, const std::string& page,
                    Publication& publication) {
    BoardShare share;
    share.kept = &board.files;
    share.kept_area = static_cast<std::uint32_t>(board.published.size());
    share.publication = &publication;
    share.last = board.before.record(page);
    share.digests = &board.digests;
    share.archives = &board.archives;
    share.contents_last = board.before.record(contents_page_of(area.number));
    share.data_last = board.before.record(area_json_of(area.number));
    share.sums_last = board.before.record(sums_file_of(area.number));
    const ManifestArea* last = board.before.area(area.number);
    share.had_files = last != nullptr && last->files > 0;
    share.had_present_files = last != nullptr && last->present > 0;
    return share;
}

void publish_board_area(RunState& run, Board& board, const Area& area, Publication& publication) {
    const std::string page = page_of(area);
    BoardShare share = share_of(board, area, page, publication);
    AreaJob job;
    job.in_board = &share;
    job.area = area;
    job.area_number = static_cast<float>(area.number);
    job.destination = board.directory + page;
    job.directory = board.directory;
    job.made_leaf = page;
    job.base = board.base;
    job.base_from_download_dir = true;
    if (const auto link = board.links.find(area.number); link != board.links.end()) {
        job.link_path = link_path(link->second, !board.base.empty());
    }
    job.code_page = board.code_page;
    job.board = true;
    job.index_link = board.index_link;
    job.new_link = board.new_link;
    job.all_link = kAllFilesPage;
    job.board_name = board.board_name;
    const std::size_t kept_before = board.files.rows.size();
    job.templates = &board.templates;
    host::FileState was;
    bool in_place = false;
    const bool had_page = host::entry_state_at(run.site, page, was, in_place);
    try {
        const PublishedArea done = publish_area(run, job);
        board.published.push_back(IndexArea{
            area.number, area.name, page, done.files, done.bytes, done.newest, done.updated, {}});
        board.updated = std::max(board.updated, done.updated);
        board.now.add_page(page, done.key);
        board.now.areas.push_back(ManifestArea{area.number,
                                               page,
                                               done.files,
                                               done.bytes,
                                               done.newest,
                                               done.updated,
                                               done.present,
                                               {}});
        write_area_files(run, board, area, done, publication);
        ++board.written;
    } catch (const RunStop& stop) {
        // A break or signal ends the whole run; a failed area keeps its old page.
        if (stop.kind != EndKind::error && stop.kind != EndKind::fatal) throw;
        report_stop(run.console, stop);
        run.console.warn_failure(
            "area " + std::to_string(area.number) + " (" + area.name + ") was not published; " +
            (had_page ? "its old page " + job.destination + " is kept" : "no page written"));
        board.files.truncate(kept_before);
        board.failed_areas.push_back(area.number);
        if (board.failed++ == 0) board.first_failure = stop;
        if (had_page) keep_last_page(board, area, stop);
    }
    run.walk.forget();
}

// The manifest of this run's pages and the last run's.
Manifest both_runs(const Board& board) {
    Manifest both = board.now;
    const std::unordered_set<std::string_view> now(board.now.pages.begin(), board.now.pages.end());
    for (const std::string& leaf : board.before.pages) {
        if (!now.contains(leaf)) both.pages.push_back(leaf);
    }
    return both;
}

// The leaf the index is written under: the existing page its name finds, else as typed.
Text written_leaf(RunState& run, const DosName& index, const Text& typed) {
    const PageTarget target = page_target(run, index);
    const std::string& path = target.exists ? target.path : typed;
    return path.substr(path.find_last_of("/\\") + 1);
}

// Each area in turn: published, or passed over as hidden from the visitor.
void publish_areas(RunState& run, Board& board, const std::vector<Area>& areas,
                   const Visitor& visitor, Publication& publication) {
    for (const Area& area : areas) {
        if (!is_board_area(area)) continue;
        if (const Text why = hidden_from_visitors(area, visitor); !why.empty()) {
            skip_area(run, area, why, board);
            continue;
        }
        publish_board_area(run, board, area, publication);
    }
}

}  // namespace

EndKind publish_board(RunState& run, const RunOptions& options, int code_page, int level,
                      int days) {
    Console& screen = run.console;
    const std::int64_t started = host::milliseconds_now();
    const Text index = clean_text(options.index_page);
    screen.write_open(text_concat(text_concat("Reading ", kConfigFileName), "..."));
    const AreaFile config_read = read_areas(run);
    const std::vector<Area>& areas = config_read.areas;
    screen.write_line("done.");
    const BoardConfig config = read_board_config(run);
    const Visitor visitor = visitor_of(config, options.level_given, level);
    screen.write_line("Visitor: level " + std::to_string(visitor.level) + ", flags " +
                      flags_text(visitor.flags) + " (" + visitor.source + ")");

    Board board;
    board.board_name = config.board_name;
    board.directory = index_directory(options.index_page);
    const DosName index_name = canonical_name(index, NameOrigin::page);
    refuse_missing_web_root(run, index_name, board.directory);
    // Before the plan's checks, whose walk through the same directories it shares.
    const Text index_path = host_path(run, index_name);
    board.links =
        area_links(run, areas, visitor, index_path.substr(0, index_path.find_last_of('/')));
    check_plan(run, options.index_page, board.directory, board.templates, areas, visitor);
    const BoardDirectory site = open_site(run, index_name, board.directory);
    run.site = site.dir.get();
    refuse_unmade_reserved(site.entries, board.directory);
    board.before = site.manifest;
    open_digests(run, site.dir.get(), site.state.get(), board.digests);
    open_archives(run, site.dir.get(), site.state.get(), board.archives);
    board.index_link = written_leaf(run, index_name, index);
    board.new_link = days > 0 ? Text(kNewFilesPage) : Text();
    board.base = clean_text(options.base_url);
    board.code_page = code_page;
    board.fallback = host::source_date_epoch();
    Publication publication(run);
    // With a base URL the server maps the directories, and the site keeps no links.
    publish_links(run, board.links, board.base.empty(), board.before, board.now, site.dir.get(),
                  board.directory, publication);
    publish_areas(run, board, areas, visitor, publication);
    if (board.written == 0 && board.failed > 0) {
        show_summary(run, board, 0, 0, started);
        const RunStop& first = board.first_failure;
        throw RunStop{EndKind::failed, first.kind == EndKind::fatal ? 1 : first.error, 0, 0, {}};
    }
    write_board_pages(run, board, index_name, days, publication);
    remove_unpublished(board, site, publication);
    check_kinds(publication, board.index_link);
    refuse_changed_config(run, config_read.state);
    // The manifest names what may be on the site at any moment of the commit: the pages of both
    // runs while it is under way, this run's once it is done.
    write_manifest(site, both_runs(board));
    publication.publish();
    remove_empty_links(site.dir.get());
    record_pages(run, board.now);
    write_manifest(site, board.now);
    close_digests(run, board.digests);
    close_archives(run, board.archives);
    show_summary(run, board, publication.leaves_to_write().size(),
                 publication.leaves_to_remove().size(), started);
    return board.failed == 0 ? EndKind::normal : EndKind::partial;
}

}  // namespace travex
