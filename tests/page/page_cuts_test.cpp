#include "page/page_cuts.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace travex {
namespace {

// A board of areas of the given sizes, numbered from 1, and its rows in area order.
struct Rows {
    explicit Rows(const std::vector<std::size_t>& sizes) {
        for (std::size_t area = 0; area < sizes.size(); ++area) {
            areas.emplace_back().number = static_cast<long>(area + 1);
            for (std::size_t i = 0; i < sizes[area]; ++i) {
                rows.emplace_back().area = static_cast<std::uint32_t>(area);
            }
        }
    }
    std::vector<PageCut> cuts(const std::vector<long>& starts = {}) const {
        return all_files_cuts(rows, areas, starts);
    }
    std::vector<IndexArea> areas;
    std::deque<ListedFiles::Row> rows;
};

TEST(AllFilesCuts, PagesLaidOutAnewAreCutBetweenAreasAndALargeAreaHasItsOwn) {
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
        {{2000, 2000, 4500, 1000, 11000},
         {{0, 4000}, {4000, 8500}, {8500, 9500}, {9500, 14500}, {14500, 19500}, {19500, 20500}}},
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
        EXPECT_EQ(Rows(c.areas).cuts(), c.cuts) << c.areas.size() << " areas";
    }
}

// Cut where the last run cut, a board whose pages were filled to the bound, as a lost manifest
// would leave them, changes one page for one more file: every other page lists the same files.
// A page that outgrows the bound is cut anew from there on, the pages before it kept.
TEST(AllFilesCuts, OneNewFileChangesOnePage) {
    const std::vector<std::size_t> before = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
                                             1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
                                             1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    const Rows old_board(before);
    const std::vector<PageCut> old_cuts = old_board.cuts();
    const std::vector<long> starts = page_starts(old_board.rows, old_board.areas, old_cuts);
    ASSERT_EQ(starts, (std::vector<long>{5, 9, 13, 17, 21}));
    for (std::size_t area = 0; area < before.size(); ++area) {
        std::vector<std::size_t> after = before;
        ++after[area];
        const std::vector<PageCut> new_cuts = Rows(after).cuts(starts);
        ASSERT_EQ(new_cuts.size(), old_cuts.size()) << area;
        std::size_t changed = 0;
        for (std::size_t page = 0; page < old_cuts.size(); ++page) {
            const std::size_t shift = old_cuts[page].first > area * 1000 ? 1 : 0;
            changed += new_cuts[page] !=
                       PageCut{old_cuts[page].first + shift, old_cuts[page].second + shift};
        }
        EXPECT_EQ(changed, 1u) << "a file added to area " << area + 1;
    }
    std::vector<std::size_t> grown = before;
    grown[9] += 1001;  // the third page, areas 9 to 12, would hold 5,001 rows
    const std::vector<PageCut> regrown = Rows(grown).cuts(starts);
    EXPECT_EQ(std::vector<PageCut>(regrown.begin(), regrown.begin() + 2),
              std::vector<PageCut>(old_cuts.begin(), old_cuts.begin() + 2));
    EXPECT_EQ(regrown[2], (PageCut{8000, 12001})) << "areas 9 to 11; area 12 no longer fits";
}

}  // namespace
}  // namespace travex
