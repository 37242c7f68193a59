// How the pages of all files are cut: one page up to 20,000 files; above that pages of at most
// 5,000 rows, cut between areas and where the last run cut them, so that an upload changes the
// one page that holds it.
#pragma once

#include <deque>
#include <vector>

#include "page/board_page.h"
#include "page/list_pages.h"

namespace travex {

// The rows each all-files page lists, from the first to before the second: all on one page up to
// 20,000 files; above that pages of at most 5,000 rows, cut between areas, so that a file added to
// one area changes the page that holds it and not those after it. An area of more than a page
// has pages of its own. A page begins where the last run's did (`starts`, the areas of `areas`
// by number that began a page) while its rows fit; pages laid out anew are filled to 4,000 rows,
// so that uploads have room before a page must be cut again and the pages after it renumbered.
std::vector<PageCut> all_files_cuts(const std::deque<ListedFiles::Row>& rows,
                                    const std::vector<IndexArea>& areas,
                                    const std::vector<long>& starts);
// The areas, by number, that begin the pages of `cuts` after the first, as the next run's
// `starts`.
std::vector<long> page_starts(const std::deque<ListedFiles::Row>& rows,
                              const std::vector<IndexArea>& areas,
                              const std::vector<PageCut>& cuts);

}  // namespace travex
