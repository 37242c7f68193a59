#include "run/run.h"

#include "area/area_record.h"
#include "listing/listing.h"
#include "page/page.h"
#include "run/command_line.h"
#include "text/console.h"
#include "text/run_stop.h"

namespace travex {

namespace {

// The -C value: empty or 437, 850, 866; anything else stops the run before a file is touched.
int chosen_code_page(const RunOptions& options) {
    if (!options.code_page_given) return 0;
    const Text cleaned = clean_text(options.code_page);
    if (cleaned.empty() || cleaned == "437") return 437;
    if (cleaned == "850") return 850;
    if (cleaned == "866") return 866;
    raise_error(kIllegalFunctionCall,
                "-C " + cleaned + ": the code pages travex knows are 437, 850 and 866");
}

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

}  // namespace

EndKind run() {
    Console& screen = console();
    RunOptions options;
    parse_command_line(options);
    if (options.destination.empty()) options.destination = "DEFAULT.HTM";
    if (options.area_number == 0) {
        screen.write_line("Usage: ");
        screen.write_line("");
        screen.write_line("       TRAVEX -A <area num> -D <dest file> -B <base URL for downloads>");
        return EndKind::usage;
    }
    Page page;
    page.code_page = chosen_code_page(options);
    page.base = clean_text(options.base_url);

    screen.write_open("Reading FILECFG.PRO...");
    AreaRecord record;
    read_area_record(options.area_number, record);
    screen.write_line("done.");

    const Text listing = listing_file(record);
    page.listing = listing;
    screen.write_open(text_concat(text_concat("Reading ", listing), "..."));
    if (listing.empty()) raise_error(kBadFileNameOrNumber, no_listing(record, options.area_number));
    NameTable table;
    scan_listing(listing, table);
    screen.write_line("done.");
    page.stored = read_stored_names(download_dir(record));

    screen.write_open("Loading header file...");
    write_page_head(options.destination, options.area_number, {config_file_name(), listing}, page);
    screen.write_line("done.");
    write_table_start(page);

    const long rows = table.count() - 1;
    Text processing;
    for (long slot = 1; slot <= rows; ++slot) {
        const Text& name = table.names[static_cast<std::size_t>(slot - 1)];
        // An entry's name holds no space; only a NUL in it needs the cleaning.
        processing.assign("Processing ");
        if (name.find('\0') == Text::npos) {
            text_append(processing, name);
        } else {
            text_append(processing, clean_text(name));
        }
        screen.write_open(processing);
        screen.write_open("...");
        write_row(page, table, slot);
        screen.write_line("done.");
    }

    screen.write_open("Loading footer file...");
    write_page_tail(page);
    screen.write_line("done.");
    warn_missing_files(page);
    return EndKind::normal;
}

}  // namespace travex
