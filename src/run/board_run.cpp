#include "run/board_run.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "area/area_record.h"
#include "host/directories.h"
#include "host/process.h"
#include "host/site.h"
#include "io/names.h"
#include "page/board_data.h"
#include "page/contents_page.h"
#include "page/feeds.h"
#include "page/outputs.h"
#include "page/page_key.h"
#include "run/area_run.h"
#include "run/board.h"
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

// The name of an area's page: made by the run, used exactly as made.
std::string page_of(const Area& area) {
    return output_name(Output::area_page, static_cast<std::uint64_t>(area.number));
}

// The index, then every file of a fixed name the run may write: each kind an area owns for
// every area with a listing, and the board's own. (The search's pieces are named by their bytes,
// which are not known yet; the first page of all files stands for the rest.)
std::vector<PlannedPage> planned_pages(const Text& index, const Text& directory,
                                       const std::vector<Area>& areas) {
    std::vector<PlannedPage> pages;
    const Text index_name = clean_text(index);
    pages.push_back(
        PlannedPage{"the index " + index_name, canonical_name(index_name, NameOrigin::page)});
    for (const Area& area : areas) {
        if (listing_file(area).empty()) continue;
        const auto number = static_cast<std::uint64_t>(area.number);
        for (const OutputKind& kind : output_kinds()) {
            if (kind.owner != Owner::area) continue;
            const std::string leaf = output_name(kind.output, number);
            pages.push_back(
                PlannedPage{Text(kind.output == Output::area_page ? "the page" : "the file") +
                                " of area " + std::to_string(area.number) + " " + directory + leaf,
                            made_name(directory, leaf)});
        }
    }
    for (const OutputKind& kind : output_kinds()) {
        if (kind.owner != Owner::board || kind.form == NameForm::given ||
            kind.form == NameForm::hashed) {
            continue;
        }
        const std::string leaf = output_name(kind.output, 1);
        pages.push_back(
            PlannedPage{Text("the page ") + directory + leaf, made_name(directory, leaf)});
    }
    return pages;
}

// Every file the run may read: FILECFG.PRO, every listing it names, published or not, and the
// templates that are present.
std::vector<DosName> inputs_of(const std::vector<Area>& areas, Templates& templates) {
    std::vector<DosName> inputs = {config_file(), board_config_file()};
    DosName name;
    for (const Area& area : areas) {
        // A listing with a bad name is read by no one; its area fails on its own.
        if (valid_name(listing_file(area), NameOrigin::record, name)) inputs.push_back(name);
    }
    for (const char* file :
         {kHeadTemplate, kFootTemplate, kIndexHeadTemplate, kIndexFootTemplate}) {
        if (templates.find(file).text.present) inputs.push_back(canonical_name(file));
    }
    return inputs;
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
void publish_board_area(RunState& run, Board& board, const Area& area, Publication& publication) {
    const std::string page = page_of(area);
    BoardShare share;
    AreaJob job;
    job.in_board = &share;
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
    job.board_name = board.board_name;
    share.kept = &board.files;
    share.kept_area = static_cast<std::uint32_t>(board.published.size());
    const std::size_t kept_before = board.files.rows.size();
    share.publication = &publication;
    job.templates = &board.templates;
    share.last = board.before.record(page);
    share.digests = &board.digests;
    share.archives = &board.archives;
    share.contents_last = board.before.record(contents_page_of(area.number));
    share.data_last = board.before.record(area_json_of(area.number));
    const ManifestArea* last = board.before.area(area.number);
    share.had_files = last != nullptr && last->files > 0;
    share.had_present_files = last != nullptr && last->present > 0;
    const bool had_page = page_target(run, made_name(board.directory, page)).exists;
    try {
        const PublishedArea done = publish_area(run, job);
        board.published.push_back(IndexArea{
            area.number, area.name, page, done.files, done.bytes, done.newest, done.updated, {}});
        board.updated = std::max(board.updated, done.updated);
        board.now.add_page(page, done.key);
        board.now.areas.push_back(ManifestArea{area.number, page, done.files, done.bytes,
                                               done.newest, done.updated, done.present});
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

// An area of FILECFG.PRO as the board reads it: one with a name, and a listing or a download
// directory.
bool is_board_area(const Area& area) {
    return !area.name.empty() && !listing_file(area).empty();
}

// A drive that an area to be published names and that has no Linux directory would fail every
// such area alike: it ends the run before any page is written.
void refuse_unmapped_drives(const std::vector<Area>& areas, const Visitor& visitor) {
    for (const Area& area : areas) {
        if (!is_board_area(area) || !hidden_from_visitors(area, visitor).empty()) continue;
        for (const Text& name : {listing_file(area), area.download_dir}) {
            DosName dos;
            if (!valid_name(name, NameOrigin::record, dos) || dos.host.drive == 0 ||
                !host::drive_mapping(dos.host.drive).empty()) {
                continue;
            }
            const char drive = dos.host.drive;
            raise_error(kDeviceUnavailable, Text("drive ") + drive + ": of area " +
                                                std::to_string(area.number) +
                                                " is not mapped; set TRAVEX_DRIVE_" + drive +
                                                " to its Linux directory");
        }
    }
}

bool holds(const std::vector<long>& areas, std::uint64_t number) {
    return std::find(areas.begin(), areas.end(), static_cast<long>(number)) != areas.end();
}

// What this run does not leave in the site goes once the new board is in place: every file of
// a kind an area owns and every piece of the search, whoever wrote it, so that no lost manifest
// strands an area's files or the words of its descriptions; of the board's other kinds, what the
// last run published. A failed area keeps what it had. The files that link others go first, the
// reverse of the commit's order, so that none links one that is gone; the page of an area hidden
// now is named on the console.
void remove_unpublished(const Board& board, const BoardDirectory& site, Publication& publication) {
    const std::unordered_set<std::string_view> kept(board.now.pages.begin(), board.now.pages.end());
    const std::unordered_set<std::string_view> last(board.before.pages.begin(),
                                                    board.before.pages.end());
    struct Gone {
        const OutputKind* kind;
        std::uint64_t number;
        const std::string* leaf;
    };
    std::vector<Gone> gone;
    for (const host::DirEntry& entry : site.entries) {
        const OutputOf of = output_of(entry.leaf);
        if (of.kind == nullptr || entry.directory || kept.contains(entry.leaf) ||
            (of.kind->owner == Owner::area && holds(board.failed_areas, of.number))) {
            continue;
        }
        const bool anyones =
            of.kind->owner == Owner::area || of.kind->output == Output::search_piece;
        if (!anyones && !last.contains(entry.leaf)) continue;
        gone.push_back(Gone{of.kind, of.number, &entry.leaf});
    }
    std::sort(gone.begin(), gone.end(), [](const Gone& a, const Gone& b) {
        if (a.kind->output != b.kind->output) return a.kind->output > b.kind->output;
        if (a.number != b.number) return a.number < b.number;
        return *a.leaf < *b.leaf;
    });
    for (const Gone& file : gone) {
        const bool shown =
            file.kind->output == Output::area_page && holds(board.skipped_areas, file.number);
        publication.remove(site.dir.get(), *file.leaf, made_name(board.directory, *file.leaf),
                           shown ? board.directory + *file.leaf : Text());
    }
}

// The commit and the removal touch only the index and the kinds of file the board makes, each
// file put in place in its kind's order: anything else is a fault of the run's own, and nothing
// is put in place or removed.
void check_kinds(const Publication& publication, const Text& index_leaf) {
    const auto refuse = [](const std::string& leaf, const char* why) {
        raise_error(kIllegalFunctionCall, "internal error: " + leaf + why);
    };
    for (const auto& [leaf, order] : publication.leaves_to_write()) {
        const OutputOf of = output_of(leaf);
        if (leaf != index_leaf && of.kind == nullptr)
            refuse(leaf, " is of no kind the board makes");
        const Output kind = leaf == index_leaf ? Output::index : of.kind->output;
        if (order != commit_order(kind)) refuse(leaf, " is not put in place in its kind's order");
    }
    for (const std::string& leaf : publication.leaves_to_remove()) {
        if (output_of(leaf).kind == nullptr) refuse(leaf, " is of no kind the board makes");
    }
}

// When no area a visitor may see has the download directory its record names, the directories
// are not there to be read, as when a share did not mount: publishing would empty the board.
void refuse_unmounted_share(RunState& run, const std::vector<Area>& areas, const Visitor& visitor) {
    const Area* first = nullptr;  // whose drive the operator is told of
    for (const Area& area : areas) {
        if (!is_board_area(area) || area.download_dir.empty() ||
            !hidden_from_visitors(area, visitor).empty()) {
            continue;
        }
        DosName dos;
        host::FileIdentity identity;
        if (valid_name(area.download_dir, NameOrigin::record, dos) &&
            find_file(run, dos, identity)) {
            return;
        }
        if (first == nullptr) first = &area;
    }
    if (first == nullptr) return;
    DosName dos;
    valid_name(first->download_dir, NameOrigin::record, dos);
    const char drive = dos.host.drive;
    const Text under =
        drive == 0 ? Text()
                   : Text(" under TRAVEX_DRIVE_") + drive + "=" + host::drive_mapping(drive);
    raise_error(kDeviceUnavailable,
                "no download directory of any area exists" + under + ": is the share mounted?");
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

}  // namespace

EndKind publish_board(RunState& run, const RunOptions& options, int code_page, int level,
                      int days) {
    Console& screen = run.console;
    // Every page goes beside the index: without its name there is nowhere to put them.
    const Text index = clean_text(options.index_page);
    if (index.empty()) raise_error(kBadFileNameOrNumber, "-I needs the name of the index page");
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
    const std::vector<PlannedPage> pages =
        planned_pages(options.index_page, board.directory, areas);
    const std::vector<DosName> inputs = inputs_of(areas, board.templates);
    refuse_overlaps(run, pages, inputs);
    refuse_reserved_names(run, pages.front(), inputs);
    refuse_unmapped_drives(areas, visitor);
    refuse_unmounted_share(run, areas, visitor);
    run.walk.forget();  // the directories the checks walked
    const BoardDirectory site = open_site(run, index_name, board.directory);
    refuse_unmade_reserved(site.entries, board.directory);
    board.before = site.manifest;
    open_digests(run, site.dir.get(), site.state.get(), board.digests);
    open_archives(site.dir.get(), site.state.get(), board.archives);
    board.index_link = written_leaf(run, index_name, index);
    board.new_link = days > 0 ? Text(kNewFilesPage) : Text();
    board.base = clean_text(options.base_url);
    board.code_page = code_page;
    board.fallback = host::source_date_epoch();
    Publication publication(run);
    for (const Area& area : areas) {
        if (!is_board_area(area)) continue;
        if (const Text why = hidden_from_visitors(area, visitor); !why.empty()) {
            skip_area(run, area, why, board);
            continue;
        }
        publish_board_area(run, board, area, publication);
    }
    if (board.written == 0 && board.failed > 0) {
        const RunStop& first = board.first_failure;
        throw RunStop{EndKind::failed, first.kind == EndKind::fatal ? 1 : first.error, 0, 0, {}};
    }
    write_board_pages(run, board, index_name, days, publication);
    remove_unpublished(board, site, publication);
    check_kinds(publication, board.index_link);
    // The manifest names what may be on the site at any moment of the commit: the pages of both
    // runs while it is under way, this run's once it is done.
    refuse_changed_config(run, config_read.state);
    write_manifest(site, both_runs(board));
    publication.publish();
    record_pages(run, board.directory, board.now);
    write_manifest(site, board.now);
    close_digests(run, board.digests);
    close_archives(run, board.archives);
    return board.failed == 0 ? EndKind::normal : EndKind::partial;
}

}  // namespace travex
