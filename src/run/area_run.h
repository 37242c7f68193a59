// One area published: its listing read once, its page written row by row with the console line
// of each row, the listing checked unchanged, and the page committed. A single run publishes
// one area, as the classic page or (-L) the board page; the board's run every area it may show.
#pragma once

#include "area/area_record.h"
#include "area/board_config.h"
#include "dos/text.h"
#include "io/publication.h"
#include "io/run_state.h"
#include "listing/listing.h"
#include "page/list_pages.h"
#include "run/archives.h"
#include "run/digests.h"
#include "run/manifest.h"
#include "run/page_sources.h"

namespace travex {

// What the board's run (-I) adds to an area's: where its rows and its page go, the board's stores,
// and what the last run made of the area.
struct BoardShare {
    ListedFiles* kept = nullptr;  // the rows, for the pages of every area's files
    std::uint32_t kept_area = 0;  // the area's place among the index's areas
    // The page waits for the board's one commit.
    Publication* publication = nullptr;
    // The last page listed files: the area fails when its listing and files are gone, rather
    // than becoming empty.
    bool had_files = false;
    // The last page listed files that its download directory held, so that a directory gone (a
    // share not mounted) fails the area rather than marking every file missing.
    bool had_present_files = false;
    const PageRecord* last = nullptr;           // what the last run made the page of
    BoardDigests* digests = nullptr;            // which each file of the area gets
    BoardArchives* archives = nullptr;          // what the board's archives hold
    const PageRecord* contents_last = nullptr;  // what the last run made the contents page of
    const PageRecord* data_last = nullptr;      // and the area's data
    const PageRecord* sums_last = nullptr;      // and its checksum file
};

struct AreaJob {
    Area area;
    float area_number = 0;  // as typed, for the page's title
    Text destination;       // the page, as typed or, with `made_leaf`, as shown
    // A page name the run made: `made_leaf` exactly, in `directory` as typed.
    Text directory;
    std::string made_leaf;
    Text base;  // the cleaned base URL of the links
    // The base URL gets `link_path`, the board's way to the area's download directory
    // (percent-encoded, with its "/"), or where there is none the directory's last part as the
    // disk stores it, and a "/".
    bool base_from_download_dir = false;
    Text link_path;
    int code_page = 0;   // 0: none chosen
    bool board = false;  // the board page rather than the classic one
    Text index_link;     // the board page's way back to the index; empty for none
    Text new_link;       // the board page's links to the new and all files; empty for none
    Text all_link;
    Text board_name;  // from CONFIG.PRO; empty for none
    // A single area's run holds the page's directory while it writes the page.
    bool hold_directory = false;
    Templates* templates = nullptr;        // as the run found them
    const BoardShare* in_board = nullptr;  // with -I
};

// What the index tells of a published area.
struct PublishedArea {
    long files = 0;
    long present = 0;  // of them, those the download directory holds
    std::int64_t bytes = 0;
    Date newest;               // the newest file's date
    std::int64_t updated = 0;  // the newest change of the listing and its files
    std::uint64_t key = 0;     // with -I: what the page is made of
    // With -I: its checksum file's lines, or nothing when the file the last run wrote stays; and
    // what they are made of, 0 for an area with no file to sum.
    std::string sums;
    std::uint64_t sums_key = 0;
    // With -I: its data, area<n>.json, or nothing when the one the last run wrote stays; and what
    // the data is made of.
    std::string json;
    std::uint64_t data_key = 0;
    // With -I, when it has archives: its contents page, or nothing when the one the last run
    // wrote stays; and what the page is made of.
    Text contents;
    std::uint64_t contents_key = 0;
};

PublishedArea publish_area(RunState& run, const AreaJob& job);

}  // namespace travex
