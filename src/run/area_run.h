// One area published: its listing read, its page written row by row and committed, with the
// console line of each phase. A single run publishes one; the index run every area of the board.
#pragma once

#include "area/area_record.h"
#include "text/text.h"

namespace travex {

struct AreaJob {
    AreaRecord record;
    float area_number = 0;
    Text destination;  // the page, as typed
    Text base;         // the cleaned base URL of the links
    // The base URL gets the download directory's last part as the disk stores it, and a "/".
    bool base_from_download_dir = false;
    int code_page = 0;
};

// Publishes the area and commits its page; the number of files on it.
long publish_area(AreaJob& job);

}  // namespace travex
