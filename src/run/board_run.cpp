#include "run/board_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "area/area_record.h"
#include "host/process.h"
#include "io/names.h"
#include "page/board_page.h"
#include "page/list_pages.h"
#include "run/area_run.h"
#include "run/ends.h"
#include "run/page_set.h"
#include "run/page_sources.h"

namespace travex {

namespace {

// The index's directory as typed, with its last "/" or "\", or empty for the current one.
Text index_directory(const Text& index) {
    const Text cleaned = clean_text(index);
    const std::size_t slash = cleaned.find_last_of("/\\");
    return slash == Text::npos ? Text() : cleaned.substr(0, slash + 1);
}

// The name of an area's page: made by the run, used exactly as made.
std::string page_of(const Area& area) {
    return "area" + std::to_string(area.number) + ".htm";
}

// The index and every area page the run will write.
std::vector<PlannedPage> planned_pages(const Text& index, const Text& directory,
                                       const std::vector<Area>& areas) {
    std::vector<PlannedPage> pages;
    const Text index_name = clean_text(index);
    pages.push_back(
        PlannedPage{"the index " + index_name, canonical_name(index_name, NameOrigin::page)});
    for (const Area& area : areas) {
        if (listing_file(area).empty()) continue;
        pages.push_back(PlannedPage{
            "the page of area " + std::to_string(area.number) + " " + directory + page_of(area),
            made_name(directory, page_of(area))});
    }
    for (const char* list : {kNewFilesPage, kAllFilesPage}) {
        pages.push_back(
            PlannedPage{Text("the page ") + directory + list, made_name(directory, list)});
    }
    return pages;
}

// Every file the run may read: FILECFG.PRO, every listing it names, published or not, and the
// templates that are present.
std::vector<DosName> inputs_of(const std::vector<Area>& areas) {
    std::vector<DosName> inputs = {config_file()};
    DosName name;
    for (const Area& area : areas) {
        // A listing with a bad name is read by no one; its area fails on its own.
        if (valid_name(listing_file(area), NameOrigin::record, name)) inputs.push_back(name);
    }
    for (const char* file :
         {kHeadTemplate, kFootTemplate, kIndexHeadTemplate, kIndexFootTemplate}) {
        if (file_exists(file)) inputs.push_back(canonical_name(file));
    }
    return inputs;
}

// An area a visitor may not see: no page and no row, and a page an earlier run left for it goes.
void skip_area(RunState& run, const Area& area, const Text& why, const Text& shown,
               const DosName& page) {
    Console& screen = run.console;
    screen.write_line("Skipping area " + std::to_string(area.number) + ": " + why + ".");
    if (!page_target(run, page).exists) return;
    screen.write_open("Removing " + shown + "...");
    remove_page(run, page);
    screen.write_line("done.");
}

// What the board's run gathers as it goes, for the index and the pages of every area's files.
struct Board {
    Text directory;  // of the index, as typed, with its "/"
    Text index_link;
    Text new_link;  // empty with -N 0
    Text base;
    int code_page = 0;
    std::vector<IndexArea> published;
    std::vector<ListedFile> files;  // of every published area
    std::int64_t updated = -1;      // the newest change of them all
    long failed = 0;
};

// Publishes one area a visitor may see; an area that fails keeps its old page and the run goes on.
// Either way the directories the area's names walked are let go.
void publish_board_area(RunState& run, Board& board, const Area& area) {
    const std::string page = page_of(area);
    AreaJob job;
    job.area = area;
    job.area_number = static_cast<float>(area.number);
    job.destination = board.directory + page;
    job.directory = board.directory;
    job.made_leaf = page;
    job.base = board.base;
    job.base_from_download_dir = true;
    job.code_page = board.code_page;
    job.board = true;
    job.index_link = board.index_link;
    job.new_link = board.new_link;
    job.all_link = kAllFilesPage;
    job.keep_files = true;
    const bool had_page = page_target(run, made_name(board.directory, page)).exists;
    try {
        PublishedArea done = publish_area(run, job);
        for (ListedFile& file : done.files_kept) {
            file.area = board.published.size();
            board.files.push_back(std::move(file));
        }
        board.published.push_back(IndexArea{area.number, area.name, page, done.files, done.bytes,
                                            done.newest, done.updated});
        board.updated = std::max(board.updated, done.updated);
    } catch (const RunStop& stop) {
        // A break or signal ends the whole run; a failed area keeps its old page.
        if (stop.kind != EndKind::error && stop.kind != EndKind::fatal) throw;
        report_stop(run.console, stop);
        run.console.warn_failure(
            "area " + std::to_string(area.number) + " (" + area.name + ") was not published; " +
            (had_page ? "its old page " + job.destination + " is kept" : "no page written"));
        ++board.failed;
    }
    run.walk.forget();
}

// A page of the board opened beside its templates, both read: ready to be rendered whole.
OpenedPage open_whole(RunState& run, const DosName& name, const char* head, const char* foot,
                      std::string_view what) {
    OpenedPage page = open_beside_templates(run, name, head, foot, {config_file()}, what);
    read_foot(run, page);
    return page;
}

void commit_whole(OpenedPage& page, Text& bytes) {
    page.file.put(bytes);
    page.file.commit();
    bytes.clear();
}

// The all-files pages, and the removal of those a larger board had beyond them.
void write_all_files(RunState& run, const Board& board) {
    const std::size_t pages = all_files_pages(board.files.size());
    Text out;
    for (std::size_t number = 1; number <= pages; ++number) {
        OpenedPage page = open_whole(run, made_name(board.directory, all_files_page(number)),
                                     kHeadTemplate, kFootTemplate, "the page");
        const ListSources sources{board.published, board.files, board.code_page, board.index_link,
                                  board.new_link,  page.head,   page.foot};
        append_all_files(out, sources, number);
        commit_whole(page, out);
    }
    for (std::size_t number = pages + 1;
         remove_page(run, made_name(board.directory, all_files_page(number))); ++number) {
    }
}

// The index, then the new files of the last `days` days and all files.
void write_board_pages(RunState& run, const Board& board, const Text& index, int days) {
    Console& screen = run.console;
    const std::int64_t now = host::clock_seconds();
    Text out;
    screen.write_open("Writing index...");
    {
        OpenedPage page = open_whole(run, canonical_name(index, NameOrigin::page),
                                     kIndexHeadTemplate, kIndexFootTemplate, "the index");
        const BoardIndex value{board.published, board.updated >= 0 ? board.updated : now,
                               board.code_page, board.new_link, kAllFilesPage};
        append_index(out, value, page.head, page.foot);
        commit_whole(page, out);
    }
    screen.write_line("done.");
    const DosName new_files = made_name(board.directory, kNewFilesPage);
    if (days > 0) {
        screen.write_open("Writing new files...");
        OpenedPage page = open_whole(run, new_files, kHeadTemplate, kFootTemplate, "the page");
        const ListSources sources{board.published, board.files, board.code_page, board.index_link,
                                  Text(),          page.head,   page.foot};
        append_new_files(out, sources, date_of_time(now), days);
        commit_whole(page, out);
        screen.write_line("done.");
    } else {
        remove_page(run, new_files);
    }
    screen.write_open("Writing all files...");
    write_all_files(run, board);
    screen.write_line("done.");
}

}  // namespace
EndKind publish_board(RunState& run, const RunOptions& options, int code_page, int level,
                      int days) {
    Console& screen = run.console;
    // Every page goes beside the index: without its name there is nowhere to put them.
    const Text index = clean_text(options.index_page);
    if (index.empty()) raise_error(kBadFileNameOrNumber, "-I needs the name of the index page");
    screen.write_open(text_concat(text_concat("Reading ", kConfigFileName), "..."));
    const std::vector<Area> areas = read_areas(run);
    screen.write_line("done.");

    Board board;
    board.directory = index_directory(options.index_page);
    refuse_overlaps(run, planned_pages(options.index_page, board.directory, areas),
                    inputs_of(areas));
    run.walk.forget();  // the directories the check walked
    board.index_link = index.substr(index.find_last_of("/\\") + 1);
    board.new_link = days > 0 ? Text(kNewFilesPage) : Text();
    board.base = clean_text(options.base_url);
    board.code_page = code_page;
    for (const Area& area : areas) {
        if (listing_file(area).empty()) continue;  // neither listing nor download directory
        if (const Text why = hidden_from_visitors(area, level); !why.empty()) {
            skip_area(run, area, why, board.directory + page_of(area),
                      made_name(board.directory, page_of(area)));
            continue;
        }
        publish_board_area(run, board, area);
    }
    write_board_pages(run, board, index, days);
    return board.failed == 0 ? EndKind::normal : EndKind::partial;
}

}  // namespace travex
