#include "run/board_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "area/area_record.h"
#include "host/process.h"
#include "page/board_page.h"
#include "page/list_pages.h"
#include "page/page_set.h"
#include "page/templates.h"
#include "run/area_run.h"
#include "run/ends.h"
#include "text/channels.h"
#include "text/console.h"
#include "text/page_writer.h"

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
void skip_area(const Area& area, const Text& why, const Text& shown, const DosName& page) {
    Console& screen = console();
    screen.write_line("Skipping area " + std::to_string(area.number) + ": " + why + ".");
    if (!page_target(page).exists) return;
    screen.write_open("Removing " + shown + "...");
    remove_page(page);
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
void publish_board_area(Board& board, const Area& area) {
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
    const bool had_page = page_target(made_name(board.directory, page)).exists;
    try {
        PublishedArea done = publish_area(job);
        for (ListedFile& file : done.files_kept) {
            file.area = board.published.size();
            board.files.push_back(std::move(file));
        }
        board.published.push_back(IndexArea{area.number, area.name, page, done.files, done.bytes,
                                            done.newest, done.updated});
        board.updated = std::max(board.updated, done.updated);
        close_all(true);  // the area's directories
    } catch (const RunStop& stop) {
        // A break or signal ends the whole run; a failed area keeps its old page.
        if (stop.kind != EndKind::error && stop.kind != EndKind::fatal) throw;
        report_stop(stop);
        close_all(false);
        warn_failure(
            "area " + std::to_string(area.number) + " (" + area.name + ") was not published; " +
            (had_page ? "its old page " + job.destination + " is kept" : "no page written"));
        ++board.failed;
    }
}

// The index, then the new files of the last `days` days and all files.
void write_board_pages(const Board& board, const Text& index, int days) {
    Console& screen = console();
    screen.write_open("Writing index...");
    write_board_index(canonical_name(index, NameOrigin::page), board.published,
                      board.updated >= 0 ? board.updated : host::clock_seconds(), board.code_page,
                      board.new_link, kAllFilesPage, {config_file()});
    screen.write_line("done.");
    if (days > 0) {
        screen.write_open("Writing new files...");
        write_new_files(board.directory, board.published, board.files,
                        date_of_time(host::clock_seconds()), days, board.code_page,
                        board.index_link, {config_file()});
        screen.write_line("done.");
    } else {
        remove_new_files(board.directory);
    }
    screen.write_open("Writing all files...");
    write_all_files(board.directory, board.published, board.files, board.code_page,
                    board.index_link, board.new_link, {config_file()});
    screen.write_line("done.");
}

}  // namespace

EndKind publish_board(const RunOptions& options, int code_page, int level, int days) {
    Console& screen = console();
    // Every page goes beside the index: without its name there is nowhere to put them.
    const Text index = clean_text(options.index_page);
    if (index.empty()) raise_error(kBadFileNameOrNumber, "-I needs the name of the index page");
    screen.write_open(text_concat(text_concat("Reading ", kConfigFileName), "..."));
    const std::vector<Area> areas = read_areas();
    screen.write_line("done.");

    Board board;
    board.directory = index_directory(options.index_page);
    refuse_overlaps(planned_pages(options.index_page, board.directory, areas), inputs_of(areas));
    close_all(true);  // the directories the check walked
    board.index_link = index.substr(index.find_last_of("/\\") + 1);
    board.new_link = days > 0 ? Text(kNewFilesPage) : Text();
    board.base = clean_text(options.base_url);
    board.code_page = code_page;
    for (const Area& area : areas) {
        if (listing_file(area).empty()) continue;  // neither listing nor download directory
        if (const Text why = hidden_from_visitors(area, level); !why.empty()) {
            skip_area(area, why, board.directory + page_of(area),
                      made_name(board.directory, page_of(area)));
            continue;
        }
        publish_board_area(board, area);
    }
    write_board_pages(board, index, days);
    return board.failed == 0 ? EndKind::normal : EndKind::partial;
}

}  // namespace travex
