#include "run/board_run.h"

#include <string>
#include <vector>

#include "area/area_record.h"
#include "page/index_page.h"
#include "run/area_run.h"
#include "run/ends.h"
#include "text/channels.h"
#include "text/console.h"

namespace travex {

namespace {

// The index's directory as typed, with its last "/" or "\", or empty for the current one.
Text index_directory(const Text& index) {
    const Text cleaned = clean_text(index);
    const std::size_t slash = cleaned.find_last_of("/\\");
    return slash == Text::npos ? Text() : cleaned.substr(0, slash + 1);
}

}  // namespace

EndKind publish_board(const RunOptions& options, int code_page) {
    Console& screen = console();
    // Every page goes beside the index: without its name there is nowhere to put them.
    if (clean_text(options.index_page).empty()) {
        raise_error(kBadFileNameOrNumber, "-I needs the name of the index page");
    }
    screen.write_open(text_concat(text_concat("Reading ", kConfigFileName), "..."));
    const std::vector<Area> areas = read_areas();
    screen.write_line("done.");

    const Text directory = index_directory(options.index_page);
    std::vector<IndexRow> rows;
    long failed = 0;
    for (const Area& area : areas) {
        if (listing_file(area).empty()) continue;  // neither listing nor download directory
        const Text page = "area" + std::to_string(area.number) + ".htm";
        AreaJob job;
        job.area = area;
        job.area_number = static_cast<float>(area.number);
        job.destination = directory + page;
        job.base = clean_text(options.base_url);
        job.base_from_download_dir = true;
        job.code_page = code_page;
        try {
            const long files = publish_area(job);
            rows.push_back(IndexRow{area.number, area.name, files, page});
            close_all(true);  // the area's directories
        } catch (const RunStop& stop) {
            // A break or signal ends the whole run; a failed area keeps its old page.
            if (stop.kind != EndKind::error && stop.kind != EndKind::fatal) throw;
            report_stop(stop);
            close_all(false);
            warn("area " + std::to_string(area.number) + " (" + area.name +
                 ") was not published; its old page " + job.destination + " is kept");
            ++failed;
        }
    }

    screen.write_open("Writing index...");
    write_index(options.index_page, rows, code_page, {config_file_name()});
    screen.write_line("done.");
    return failed == 0 ? EndKind::normal : EndKind::partial;
}

}  // namespace travex
