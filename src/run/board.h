// What the board's run gathers as it goes, for the index and the pages of every area's files,
// and the board-wide pages made of it: the index, the new files and all files, each written out
// for the board's one commit.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "area/area_record.h"
#include "dos/run_stop.h"
#include "io/publication.h"
#include "io/run_state.h"
#include "page/board_page.h"
#include "page/list_pages.h"
#include "page/outputs.h"
#include "run/archives.h"
#include "run/area_run.h"
#include "run/digests.h"
#include "run/download_links.h"
#include "run/manifest.h"
#include "run/page_sources.h"

namespace travex {

struct Board {
    Text directory;   // of the index, as typed, with its "/"
    Text index_link;  // the index's leaf as it is written
    Text new_link;    // empty with -N 0
    Text base;
    int code_page = 0;
    Text board_name;                   // from CONFIG.PRO; empty for none
    std::int64_t fallback = 0;         // the time of a page that shows nothing with a time
    std::vector<IndexArea> published;  // every row of the index, a failed area's kept one too
    ListedFiles files;                 // of every area published now
    std::map<long, AreaLink> links;    // the way to each area's download directory
    std::int64_t updated = -1;         // the newest change of them all
    long written = 0;                  // areas published now
    long failed = 0;
    RunStop first_failure;
    std::vector<long> failed_areas;   // each keeps what it published last
    std::vector<long> skipped_areas;  // hidden from the visitor now
    Manifest before;                  // what the last run published
    Manifest now;                     // what this one publishes
    Templates templates;
    BoardDigests digests;
    BoardArchives archives;
};

// A file the board's run makes, named `leaf` beside the index and keyed by `key`: handed to
// `publication` unless it is, by that key, the one the last run left (`last`, if any).
void write_if_changed(RunState& run, Board& board, const std::string& leaf, std::uint64_t key,
                      std::string_view bytes, const PageRecord* last, Publication& publication,
                      Output kind);

// The index, then the new files of the last `days` days and all files, each handed to
// `publication`; each file written is entered in `board.now`.
void write_board_pages(RunState& run, Board& board, const DosName& index, int days,
                       Publication& publication);

// The files an area has beside its page, one of each kind an area owns: its feed, its data, its
// checksums and the page of its archives' contents.
std::vector<std::string> area_files_of(long area);
// Writes what an area published has beside its page: its checksums, its data and its archives'
// contents, all put in place before the area page, which links them.
void write_area_files(RunState& run, Board& board, const Area& area, const PublishedArea& done,
                      Publication& publication);

}  // namespace travex
