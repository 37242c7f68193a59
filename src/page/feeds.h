// The Atom feeds of new files (RFC 4287): new.xml for the board and area<n>.xml for each
// published area, each of the files new on the day of the run, newest first. Entries keep their
// ids from run to run, so a reader never shows a file twice, and a board that did not change
// gives the same bytes on the same day.
#pragma once

#include <string>
#include <vector>

#include "digest/sha256.h"
#include "page/list_pages.h"

namespace travex {

inline constexpr const char* kBoardFeed = "new.xml";
inline constexpr std::size_t kFeedEntries = 200;

// The <link> elements of a page's feeds (`feed` and `own_feed` of `summary`), for its head.
Text feed_links(const BoardSummary& summary);

// The name of an area's feed: "area<n>.xml".
std::string area_feed_of(long area);

// A new file of the feeds, with the id of its row on its area's page.
struct FeedFile {
    const ListedFiles::Row* row;
    Text row_id;
};
// The new files of `sources` on `today` within `days`, newest first, found once for every feed.
std::vector<FeedFile> feed_files(const ListSources& sources, const Date& today, int days);

// The feed of the new files `fresh` of `sources`: of every area, or only of the area `only`
// (its place in `sources.areas`) when that is not -1. A feed is as new as its newest entry, and
// one with no entry as `updated` (an RFC 3339 time); the time it shows. Ids come from `uuids`.
Text append_feed(Text& out, const ListSources& sources, const std::vector<FeedFile>& fresh,
                 int only, const Text& updated, NameUuids& uuids);

}  // namespace travex
