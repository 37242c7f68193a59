#include "run/area_run.h"

#include "listing/listing.h"
#include "page/board_page.h"
#include "page/html.h"
#include "page/page.h"
#include "text/channels.h"
#include "text/console.h"
#include "text/page_writer.h"
#include "text/run_stop.h"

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

Text last_part(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? Text(path) : Text(path.substr(slash + 1));
}

// A row's console line up to its "done.": "Processing ", the cleaned name and "...", the last as
// a piece of its own for the width rule. `scratch` is kept from row to row.
void show_processing(Text& scratch, std::string_view name) {
    scratch.assign("Processing ");
    append_clean_text(scratch, name);
    console().write_open(scratch);
    console().write_open("...");
}

// Reads the listing. On a board page, a listing that does not exist yet is an empty area, as
// long as the download directory holds no file either: a listing briefly absent beside files
// never turns a good page into an empty one.
void read_listing(const AreaJob& job, const Text& path, Listing& listing, StoredNames& stored,
                  bool& stored_read) {
    try {
        scan_listing(path, job.area.date_format, listing);
    } catch (const RunStop& stop) {
        const bool absent = stop.kind == EndKind::error &&
                            (stop.error == kFileNotFound || stop.error == kPathNotFound);
        if (!job.board || !absent) throw;
        close_all(false);
        // A new area has neither its listing nor, often, its directory yet: nothing to warn of.
        stored = read_stored_names(job.area.download_dir, false);
        stored_read = true;
        if (stored.listed && !stored.entries.empty()) throw;
    }
}

void write_classic(const AreaJob& job, const Listing& listing, Page& page, const DosName& name,
                   const std::vector<DosName>& inputs) {
    Console& screen = console();
    write_page_head(name, job.area_number, inputs, page);
    screen.write_line("done.");
    write_table_start(page);
    Text processing;
    for (const Entry& entry : listing.entries) {
        show_processing(processing, entry.name);
        write_row(page, entry);
        screen.write_line("done.");
    }
    check_unchanged(listing);
    screen.write_open("Loading footer file...");
    write_page_tail(page);
    screen.write_line("done.");
    warn_missing_files(page);
    commit_page(page.writer);
}

PublishedArea write_board(const AreaJob& job, const Listing& listing, Page& page,
                          const DosName& name, const std::vector<DosName>& inputs) {
    Console& screen = console();
    const int code_page = job.code_page == 0 ? 437 : job.code_page;
    std::vector<BoardRow> rows;
    rows.reserve(listing.entries.size());
    for (const Entry& entry : listing.entries)
        rows.push_back(board_row(page.stored, page.base, entry));
    BoardSummary summary =
        summarize(rows, listing.has_state ? listing.state.modified_s : std::int64_t{-1});
    summary.title =
        job.area.name.empty() ? "File area " + std::to_string(job.area.number) : job.area.name;
    summary.number = job.area.number;
    summary.index_link = job.index_link;
    summary.new_link = job.new_link;
    summary.all_link = job.all_link;
    summary.code_page = code_page;
    const TextWriter out = write_board_head(name, summary, inputs);
    screen.write_line("done.");
    Text processing;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        show_processing(processing, listing.entries[i].name);
        write_board_row(out, rows[i], summary);
        screen.write_line("done.");
    }
    check_unchanged(listing);
    screen.write_open("Loading footer file...");
    write_board_tail(out, summary);
    screen.write_line("done.");
    commit_page(out);
    PublishedArea published;
    published.newest = summary.newest;
    if (job.keep_files) {
        published.files_kept.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            published.files_kept.push_back(listed_file(rows[i], 0, static_cast<long>(i)));
        }
    }
    published.files = summary.files;
    published.bytes = summary.bytes;
    published.updated = summary.updated;
    return published;
}

}  // namespace

Text hidden_from_visitors(const Area& area, int level) {
    if (area.access_level > level) {
        const Text needed = std::to_string(area.access_level);
        return "access level " + needed + " (-S " + needed + " publishes it)";
    }
    for (const std::uint8_t flags : area.access_flags) {
        if (flags != 0) return "it requires access flags";
    }
    if (area.minimum_age > 0) return "minimum age " + std::to_string(area.minimum_age);
    return Text();
}

PublishedArea publish_area(const AreaJob& job) {
    Console& screen = console();
    Page page;
    page.code_page = job.code_page;
    page.base = job.base;

    const Text path = listing_file(job.area);
    screen.write_open(text_concat(text_concat("Reading ", path), "..."));
    if (path.empty()) raise_error(kBadFileNameOrNumber, no_listing(job.area, job.area_number));
    Listing listing;
    bool stored_read = false;
    read_listing(job, path, listing, page.stored, stored_read);
    screen.write_line("done.");
    if (!stored_read) page.stored = read_stored_names(job.area.download_dir);
    if (job.base_from_download_dir && !page.stored.host_path.empty()) {
        append_percent_encoded(page.base, last_part(page.stored.host_path));
        text_append(page.base, '/');
    }

    screen.write_open("Loading header file...");
    const DosName name = job.made_leaf.empty()
                             ? canonical_name(clean_text(job.destination), NameOrigin::page)
                             : made_name(job.directory, job.made_leaf);
    const std::vector<DosName> inputs = {config_file(), canonical_name(path)};
    if (job.board) return write_board(job, listing, page, name, inputs);
    write_classic(job, listing, page, name, inputs);
    PublishedArea published;
    published.files = static_cast<long>(listing.entries.size());
    return published;
}

}  // namespace travex
