#include "run/area_run.h"

#include "listing/listing.h"
#include "page/page.h"
#include "text/channels.h"
#include "text/console.h"
#include "text/run_stop.h"

namespace travex {

namespace {

// Why an area has no listing to read: beyond the last record, or a record without one.
Text no_listing(const AreaRecord& record, float area_number) {
    const Text area = "area " + clean_text(number_text(area_number));
    const Text file = config_file_name();
    if (record_number(area_number) > record.areas_in_file) {
        return area + " is beyond the last record of " + file + ", which holds " +
               std::to_string(record.areas_in_file) + " areas";
    }
    return area + " of " + file + " has no listing path and no download directory";
}

Text last_part(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? Text(path) : Text(path.substr(slash + 1));
}

}  // namespace

long publish_area(AreaJob& job) {
    Console& screen = console();
    Page page;
    page.code_page = job.code_page;
    page.base = job.base;

    const Text listing = listing_file(job.record);
    page.listing = listing;
    screen.write_open(text_concat(text_concat("Reading ", listing), "..."));
    if (listing.empty()) {
        raise_error(kBadFileNameOrNumber, no_listing(job.record, job.area_number));
    }
    NameTable table;
    scan_listing(listing, table);
    screen.write_line("done.");
    page.stored = read_stored_names(download_dir(job.record));
    if (job.base_from_download_dir && !page.stored.host_path.empty()) {
        text_append(page.base, last_part(page.stored.host_path));
        text_append(page.base, '/');
    }

    screen.write_open("Loading header file...");
    write_page_head(job.destination, job.area_number, {config_file_name(), listing}, page);
    screen.write_line("done.");
    write_table_start(page);

    const long rows = table.count() - 1;
    read_ahead(listing, table.offsets);
    Text processing;
    for (long slot = 1; slot <= rows; ++slot) {
        processing.assign("Processing ");
        append_clean_text(processing, table.names[static_cast<std::size_t>(slot - 1)]);
        screen.write_open(processing);
        screen.write_open("...");
        write_row(page, table, slot);
        screen.write_line("done.");
    }
    stop_reading_ahead();

    screen.write_open("Loading footer file...");
    write_page_tail(page);
    screen.write_line("done.");
    warn_missing_files(page);
    close_channel(kPageChannel);
    return rows;
}

}  // namespace travex
