// One area published: its listing read once, its page written row by row with the console line
// of each row, the listing checked unchanged, and the page committed. A single run publishes
// one area; the board's run every area of the board.
#pragma once

#include "area/area_record.h"
#include "text/text.h"

namespace travex {

struct AreaJob {
    Area area;
    float area_number = 0;  // as typed, for the page's title
    Text destination;       // the page, as typed or, with `made_leaf`, as shown
    // A page name the run made: `made_leaf` exactly, in `directory` as typed.
    Text directory;
    std::string made_leaf;
    Text base;  // the cleaned base URL of the links
    // The base URL gets the download directory's last part as the disk stores it, and a "/".
    bool base_from_download_dir = false;
    int code_page = 0;
};

// Publishes the area and commits its page; the number of files on it.
long publish_area(const AreaJob& job);

}  // namespace travex
