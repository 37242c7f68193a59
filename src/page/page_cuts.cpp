/*
 * Cuts the board's rows into pages, and lists the areas that begin them. What `page_starts` gives
 * is kept by area number and handed to the next run's `all_files_cuts`, which holds the cuts in
 * place. Both need the rows of one area side by side, and take `Row::area` as an index into
 * `areas`, not as the area's number.
 */
#include "page/page_cuts.h"

#include <algorithm>

namespace travex {

namespace {

constexpr std::size_t kSplitAbove = 20000;
constexpr std::size_t kRowsPerPage = 5000;
constexpr std::size_t kRowsFilled = 4000;  // of a page laid out anew

}  // namespace

std::vector<PageCut> all_files_cuts(const std::deque<ListedFiles::Row>& rows,
                                    const std::vector<IndexArea>& areas,
                                    const std::vector<long>& starts) {
    if (rows.size() <= kSplitAbove) return {PageCut{0, rows.size()}};
    std::vector<PageCut> cuts;
    std::size_t start = 0;  // of the page being filled
    // Once a page no longer fits where the last run cut it, the rest is laid out anew.
    bool anew = starts.empty();
    for (std::size_t at = 0; at < rows.size();) {
        std::size_t end = at;
        while (end < rows.size() && rows[end].area == rows[at].area) ++end;
        const long number = areas[rows[at].area].number;
        const bool began = !anew && std::find(starts.begin(), starts.end(), number) != starts.end();
        if (end - at > kRowsPerPage) {
            if (start < at) cuts.emplace_back(start, at);
            // An area of 12,000 rows gives pages of 5,000, 5,000 and 2,000; `at` then stands past
            // `end` and is set back to it below.
            for (; at < end; at += kRowsPerPage) {
                cuts.emplace_back(at, std::min(end, at + kRowsPerPage));
            }
            start = end;
        } else if (start < at && (began || end - start > (anew ? kRowsFilled : kRowsPerPage))) {
            // A cut the last run did not make shifts what follows, so from here on its starts are
            // ignored and the limit falls to 4,000.
            anew = anew || !began;
            cuts.emplace_back(start, at);
            start = at;
        }
        at = end;
    }
    if (start < rows.size()) cuts.emplace_back(start, rows.size());
    return cuts;
}

std::vector<long> page_starts(const std::deque<ListedFiles::Row>& rows,
                              const std::vector<IndexArea>& areas,
                              const std::vector<PageCut>& cuts) {
    std::vector<long> starts;
    for (std::size_t page = 1; page < cuts.size(); ++page) {
        const std::size_t first = cuts[page].first;
        if (first > 0 && rows[first - 1].area == rows[first].area) continue;  // inside an area
        starts.push_back(areas[rows[first].area].number);
    }
    return starts;
}

}  // namespace travex
