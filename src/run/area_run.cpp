#include "run/area_run.h"

#include "page/board_data.h"
#include "page/contents_page.h"
#include "page/feeds.h"
#include "page/outputs.h"
#include "run/archives.h"
#include "run/area_rows.h"

#include "dos/run_stop.h"
#include "host/process.h"
#include "io/names.h"
#include "listing/listing.h"
#include "page/board_page.h"
#include "page/html.h"
#include "page/page.h"
#include "page/page_key.h"
#include "run/page_sources.h"
#include "run/site.h"
#include "run/stored_names.h"

namespace travex {

namespace {

// Why an area has no listing to read: beyond the last record, or a record without one.
Text no_listing(const Area& area, float area_number) {
    const Text name = "area " + clean_text(number_text(area_number));
    const Text file = config_file_name();
    if (area.number > area.areas_in_file) {
        return name + " is beyond the last record of " + file + ", which holds " +
               std::to_string(area.areas_in_file) + (area.areas_in_file == 1 ? " area" : " areas");
    }
    return name + " of " + file + " has no listing path and no download directory";
}

// A row's console line up to its "done.": "Processing ", the cleaned name and "...", the last as
// a piece of its own for the width rule. `scratch` is kept from row to row.
void show_processing(Console& screen, Text& scratch, std::string_view name) {
    scratch.assign("Processing ");
    append_clean_text(scratch, name);
    screen.write_open(scratch);
    screen.write_open("...");
}

// A download directory that held the files of the last page and is not there now.
void refuse_lost_directory(const AreaJob& job, const StoredNames& stored) {
    if (job.in_board == nullptr || !job.in_board->had_present_files || stored.listed ||
        stored.dos_name.empty()) {
        return;
    }
    raise_error(kPathNotFound,
                "download directory " + stored.dos_name + " (" + stored.host_path + ") not found");
}

// Reads the listing and the download directory. On a board page, a listing that does not exist
// yet is an empty area, as long as the download directory holds no file either: a listing
// briefly absent beside files never turns a good page into an empty one.
void read_sources(RunState& run, const AreaJob& job, const Text& path, AreaSources& sources) {
    scan_listing(run, path, job.area.date_format, sources.listing, job.board);
    if (!sources.listing.absent) {
        run.console.write_line("done.");
        sources.stored = read_stored_names(
            run, job.area.download_dir, job.in_board == nullptr || !job.in_board->had_present_files,
            job.board ? EntriesRead::when_needed : EntriesRead::at_once);
        refuse_lost_directory(job, sources.stored);
        return;
    }
    // A new area has neither its listing nor, often, its directory yet: nothing to warn of. An
    // area whose last page listed files and whose files are gone as well has lost its drive.
    sources.stored = read_stored_names(run, job.area.download_dir, false);
    refuse_lost_directory(job, sources.stored);
    if (!stored_entries(sources.stored).empty() ||
        (job.in_board != nullptr && job.in_board->had_files)) {
        raise_absent(run, sources.listing);
    }
    run.console.write_line(job.board ? "no listing: the area has no files" : "done.");
}

// The page opened beside its templates. A single area's run holds the page's directory first,
// unless the page is a device or FIFO, written where it stands.
OpenedPage open_area_page(RunState& run, const AreaJob& job, const DosName& name,
                          const std::vector<DosName>& inputs, host::Fd& held) {
    if (job.hold_directory && name.device == DeviceKind::none && !page_target(run, name).in_place) {
        const Text path = host_path(run, name);
        hold_directory(run, name, path.substr(0, path.find_last_of('/') + 1), held);
    }
    return open_beside_templates(run, *job.templates, name, kHeadTemplate, kFootTemplate, inputs,
                                 "the page");
}

// The page done: committed, or with -I handed to the board's one commit.
void finish_page(const AreaJob& job, OpenedPage& page) {
    if (job.in_board != nullptr) {
        return job.in_board->publication->add(page.file, commit_order(Output::area_page));
    }
    page.file.commit();
}

void write_classic(RunState& run, const AreaJob& job, AreaSources& sources, const DosName& name,
                   const Text& base, const std::vector<DosName>& inputs) {
    Console& screen = run.console;
    host::Fd held;
    OpenedPage page = open_area_page(run, job, name, inputs, held);
    Text out;
    append_classic_head(out, *page.head, job.area_number);
    page.file.put(out);
    screen.write_line("done.");
    out.clear();
    append_table_start(out);
    page.file.put(out);
    ClassicRows rows{job.code_page, base, {}};
    MissingFiles missing;
    Text processing, lower;
    for (const Entry& entry : sources.listing.entries) {
        show_processing(screen, processing, entry.name);
        const std::string* link = stored_name(sources.stored, entry.name);
        if (link == nullptr) {
            lower.assign(entry.name);
            to_lower_ascii(lower);
            link = &lower;
            if (sources.stored.listed) missing.add(entry.name);
        }
        out.clear();
        append_row(out, rows, entry, *link);
        page.file.put(out);
        screen.write_line("done.");
    }
    check_unchanged(run, sources.listing);
    screen.write_open("Loading footer file...");
    read_foot(run, *job.templates, page);
    out.clear();
    append_classic_tail(out, *page.foot);
    page.file.put(out);
    screen.write_line("done.");
    warn_missing_files(screen, missing, sources.stored, "linked in lower case");
    finish_page(job, page);
}

// The end of a board page's template line: what a template that is not there means.
void end_template_line(RunState& run, const AreaJob& job, const char* which, const char* none) {
    run.console.write_line(job.templates->read(run, which).present ? "done." : none);
}

// The console lines of a board page left as it is: the same as for a page written.
void show_rows(RunState& run, const AreaJob& job, const Listing& listing) {
    Console& screen = run.console;
    end_template_line(run, job, kHeadTemplate, "no header template");
    Text processing;
    for (const Entry& entry : listing.entries) {
        show_processing(screen, processing, entry.name);
        screen.write_line("done.");
    }
    check_unchanged(run, listing);
    screen.write_open("Loading footer file...");
    end_template_line(run, job, kFootTemplate, "no footer template");
}

PublishedArea write_board(RunState& run, const AreaJob& job, AreaSources& sources,
                          const DosName& name, const Text& base, const std::vector<DosName>& inputs,
                          const AreaDigests& digests,
                          const std::vector<const Contents*>& archives) {
    Console& screen = run.console;
    const Listing& listing = sources.listing;
    ArchiveDescriptions descriptions;
    const std::vector<BoardRow> rows = board_rows(sources, base, digests, archives,
                                                  contents_page_of(job.area.number), descriptions);
    const BoardSummary summary = area_summary(job, listing, rows);
    PublishedArea published;
    published.files = summary.files;
    published.present = present_files(sources.stored, rows);
    published.bytes = summary.bytes;
    published.newest = summary.newest;
    published.updated = summary.updated;
    if (const BoardShare* board = job.in_board; board != nullptr) {
        for (const BoardRow& row : rows) board->kept->add(row, board->kept_area);
        published.key = area_page_key(summary, rows, job.templates->read(run, kHeadTemplate),
                                      job.templates->read(run, kFootTemplate));
        published.data_key = area_data_key(published.key, job.made_leaf);
        if (!output_is_as_recorded(run, board->data_last, published.data_key,
                                   area_json_of(job.area.number))) {
            append_area_json(published.json, summary, job.made_leaf, rows);
        }
        published.contents_key = contents_key_of(published.key, rows, digests);
        const std::string leaf = contents_page_of(job.area.number);
        if (published.contents_key != 0 &&
            !output_is_as_recorded(run, board->contents_last, published.contents_key, leaf)) {
            published.contents = contents_page(run, job, rows, summary);
        }
        if (output_is_as_recorded(run, board->last, published.key, job.made_leaf)) {
            show_rows(run, job, listing);
            warn_missing_rows(screen, rows, sources.stored);
            return published;
        }
    }
    host::Fd held;
    OpenedPage page = open_area_page(run, job, name, inputs, held);
    Text out;
    append_area_head(out, summary, *page.head);
    page.file.put(out);
    end_template_line(run, job, kHeadTemplate, "no header template");
    Text processing;
    RowIds ids;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        show_processing(screen, processing, listing.entries[i].name);
        out.clear();
        append_area_row(out, rows[i], summary, ids);
        page.file.put(out);
        screen.write_line("done.");
    }
    check_unchanged(run, listing);
    screen.write_open("Loading footer file...");
    read_foot(run, *job.templates, page);
    out.clear();
    append_area_tail(out, summary, *page.foot);
    page.file.put(out);
    end_template_line(run, job, kFootTemplate, "no footer template");
    warn_missing_rows(screen, rows, sources.stored);
    finish_page(job, page);
    return published;
}

}  // namespace

PublishedArea publish_area(RunState& run, const AreaJob& job) {
    Console& screen = run.console;
    const Text path = listing_file(job.area);
    screen.write_open(text_concat(text_concat("Reading ", path), "..."));
    if (path.empty()) raise_error(kBadFileNameOrNumber, no_listing(job.area, job.area_number));
    AreaSources sources;
    read_sources(run, job, path, sources);
    Text base = job.base;
    if (job.base_from_download_dir && !job.link_path.empty()) {
        base += job.link_path;
    } else if (job.base_from_download_dir && !sources.stored.host_path.empty()) {
        append_percent_encoded(base, directory_leaf(sources.stored));
        text_append(base, '/');
    }

    AreaDigests digests;
    std::vector<const Contents*> archives;
    if (const BoardShare* board = job.in_board; board != nullptr) {
        digests =
            area_digests(run, *board->digests, *board->archives, sources.stored, sources.listing);
        archives = digests.contents;
    }

    screen.write_open("Loading header file...");
    const DosName name = job.made_leaf.empty()
                             ? canonical_name(clean_text(job.destination), NameOrigin::page)
                             : made_name(job.directory, job.made_leaf);
    std::vector<DosName> inputs = {config_file(), sources.listing.name};
    if (job.board) {
        inputs.push_back(board_config_file());
        PublishedArea published =
            write_board(run, job, sources, name, base, inputs, digests, archives);
        // Only a checksum file that changed is held until the board's files are written.
        if (const BoardShare* board = job.in_board; board != nullptr) {
            published.sums_key = sums_key(digests);
            if (published.sums_key != 0 &&
                !output_is_as_recorded(run, board->sums_last, published.sums_key,
                                       sums_file_of(job.area.number))) {
                published.sums = sums_text(digests);
            }
        }
        return published;
    }
    write_classic(run, job, sources, name, base, inputs);
    PublishedArea published;
    published.files = static_cast<long>(sources.listing.entries.size());
    return published;
}

}  // namespace travex
