#include "run/area_run.h"

#include "listing/listing.h"
#include "page/page.h"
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

}  // namespace

long publish_area(const AreaJob& job) {
    Console& screen = console();
    Page page;
    page.code_page = job.code_page;
    page.base = job.base;

    const Text path = listing_file(job.area);
    screen.write_open(text_concat(text_concat("Reading ", path), "..."));
    if (path.empty()) raise_error(kBadFileNameOrNumber, no_listing(job.area, job.area_number));
    Listing listing;
    scan_listing(path, job.area.date_format, listing);
    screen.write_line("done.");
    page.stored = read_stored_names(job.area.download_dir);
    if (job.base_from_download_dir && !page.stored.host_path.empty()) {
        text_append(page.base, last_part(page.stored.host_path));
        text_append(page.base, '/');
    }

    screen.write_open("Loading header file...");
    const DosName name = job.made_leaf.empty()
                             ? canonical_name(clean_text(job.destination), NameOrigin::page)
                             : made_name(job.directory, job.made_leaf);
    write_page_head(name, job.area_number, {config_file(), canonical_name(path)}, page);
    screen.write_line("done.");
    write_table_start(page);

    Text processing;
    for (const Entry& entry : listing.entries) {
        processing.assign("Processing ");
        append_clean_text(processing, entry.name);
        screen.write_open(processing);
        screen.write_open("...");
        write_row(page, entry);
        screen.write_line("done.");
    }
    check_unchanged(listing);

    screen.write_open("Loading footer file...");
    write_page_tail(page);
    screen.write_line("done.");
    warn_missing_files(page);
    commit_page(page.writer);
    return static_cast<long>(listing.entries.size());
}

}  // namespace travex
