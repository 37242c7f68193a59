/*
 * Checks how a long list of files is divided into pages, each a pair of first row and row past the
 * last. The tests build rows from a list of area sizes and compare the resulting cuts, first with
 * fixed expectations and then before and after one file is added. Cuts follow each other without a
 * gap, so a row added early moves the later ones along.
 */
#include "page/list_pages.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace travex {
namespace {

// Rows of areas of the given sizes, in area order.
std::deque<ListedFiles::Row> rows_of(const std::vector<std::size_t>& sizes) {
    std::deque<ListedFiles::Row> rows;
    for (std::size_t area = 0; area < sizes.size(); ++area) {
        for (std::size_t i = 0; i < sizes[area]; ++i) {
            // Only the area is set, so the sizes alone decide the cuts in these tests.
            rows.emplace_back().area = static_cast<std::uint32_t>(area);
        }
    }
    return rows;
}

TEST(AllFilesCuts, PagesAreCutBetweenAreasAndALargeAreaHasItsOwn) {
    // An empty board still has one page, and 20000 rows stay on one. Among 21000 rows, 2000 + 3000
    // fills a page of 5000, while 3000 + 3000 would pass it and is parted.
    const struct {
        std::vector<std::size_t> areas;
        std::vector<PageCut> cuts;
    } cases[] = {
        {{}, {{0, 0}}},
        {{20000}, {{0, 20000}}},
        {{3000, 3000, 3000, 3000, 3000, 3000, 3000},
         {{0, 3000},
          {3000, 6000},
          {6000, 9000},
          {9000, 12000},
          {12000, 15000},
          {15000, 18000},
          {18000, 21000}}},
        {{2000, 3000, 2500, 2500, 11000},
         {{0, 5000}, {5000, 10000}, {10000, 15000}, {15000, 20000}, {20000, 21000}}},
        {{10, 12000, 10, 9000},
         {{0, 10},
          {10, 5010},
          {5010, 10010},
          {10010, 12010},
          {12010, 12020},
          {12020, 17020},
          {17020, 21020}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(all_files_cuts(rows_of(c.areas)), c.cuts) << c.areas.size() << " areas";
    }
}

// One file added to an area changes the page that holds it: every other page lists the same
// files of the same areas as before.
TEST(AllFilesCuts, OneNewFileChangesOnePage) {
    const std::vector<std::size_t> before = {1200, 4000, 900, 7000, 3100, 2600, 4999, 800};
    const std::vector<PageCut> old_cuts = all_files_cuts(rows_of(before));
    for (std::size_t area = 0; area < before.size(); ++area) {
        std::vector<std::size_t> after = before;
        ++after[area];
        const std::vector<PageCut> new_cuts = all_files_cuts(rows_of(after));
        // The loop below uses one page number for both lists, so their lengths must agree first.
        ASSERT_EQ(new_cuts.size(), old_cuts.size()) << area;
        std::size_t first_of_area = 0;
        for (std::size_t a = 0; a < area; ++a) first_of_area += before[a];
        std::size_t changed = 0;
        for (std::size_t page = 0; page < old_cuts.size(); ++page) {
            // The new row counts as the last of its area. Only pages that start past the area's
            // old rows move, by one row at both ends.
            const bool after_it = old_cuts[page].first > first_of_area + before[area] - 1;
            const std::size_t shift = after_it ? 1 : 0;
            const bool same = new_cuts[page].first == old_cuts[page].first + shift &&
                              new_cuts[page].second == old_cuts[page].second + shift;
            changed += !same;
        }
        EXPECT_EQ(changed, 1u) << "a file added to area " << area;
    }
}

}  // namespace
}  // namespace travex
