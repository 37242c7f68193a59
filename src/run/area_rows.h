// The rows of an area's board page, with each file's digest and archive, the summary its head
// gives, and the page of its archives' contents.
#pragma once

#include <string>
#include <vector>

#include "archive/contents.h"
#include "page/board_page.h"
#include "run/area_run.h"
#include "run/digests.h"
#include "run/page_sources.h"
#include "run/stored_names.h"

namespace travex {

// What an area's page is made of: its listing and its download directory.
struct AreaSources {
    Listing listing;
    StoredNames stored;
};

// The lines of the descriptions that archives give the files the listing gives none, by entry,
// as their rows view them.
struct ArchiveDescriptions {
    std::vector<std::vector<DescriptionLine>> lines;
};

// The board's row of each entry, with its digest and its archive's contents where it has them;
// an entry without a description gets its archive's FILE_ID.DIZ, kept in `descriptions`.
std::vector<BoardRow> board_rows(AreaSources& sources, const Text& base, const AreaDigests& digests,
                                 const std::vector<const Contents*>& archives,
                                 const std::string& contents_page,
                                 ArchiveDescriptions& descriptions);
// The head's summary of the area's page and what it links.
BoardSummary area_summary(const AreaJob& job, const Listing& listing,
                          const std::vector<BoardRow>& rows);
// What the area's contents page is made of (`area` the area page's key); 0 for an area without
// archives.
std::uint64_t contents_key_of(std::uint64_t area, const std::vector<BoardRow>& rows,
                              const AreaDigests& digests);
// The contents page of the area's archives; empty when it has none.
Text contents_page(RunState& run, const AreaJob& job, const std::vector<BoardRow>& rows,
                   const BoardSummary& area);

}  // namespace travex
