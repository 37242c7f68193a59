// The files of a word as the index writes them, steps from one number to the next, and the
// numbers of an area taken out of them without reading further than they go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/word_table.h"

namespace travex {
namespace {

std::string steps_of(const std::vector<std::uint32_t>& ids) {
    std::string steps;
    append_steps(steps, ids);
    return steps;
}

TEST(Steps, TakeOutTheNumbersOfARangeAndKeepTheRestAsTheyWere) {
    struct Case {
        std::vector<std::uint32_t> ids;
        std::uint32_t from, to;
        std::vector<std::uint32_t> kept;  // empty and `none`: nothing to take out
        StepsDropped result;
    };
    const Case cases[] = {
        {{1, 5, 40, 41, 5000, 5001}, 40, 100, {1, 5, 5000, 5001}, StepsDropped::dropped},
        {{0, 1, 2}, 0, 2, {2}, StepsDropped::dropped},
        {{3, 70000, 70001}, 10, 70001, {3, 70001}, StepsDropped::dropped},
        {{3, 4}, 3, 5, {}, StepsDropped::dropped},
        {{30, 31, 999}, 31, 1000, {30}, StepsDropped::dropped},
        {{1, 5, 200}, 6, 200, {}, StepsDropped::none},
        {{1, 5, 200}, 201, 300, {}, StepsDropped::none},
        {{}, 0, 10, {}, StepsDropped::none},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(drop_steps(steps_of(c.ids), c.from, c.to, out), c.result) << c.from;
        if (c.result == StepsDropped::none) {
            EXPECT_EQ(out, "untouched");
            continue;
        }
        std::vector<std::uint32_t> read;
        ASSERT_TRUE(read_steps(out, read)) << out;
        EXPECT_EQ(read, c.kept) << c.from << " to " << c.to;
        EXPECT_EQ(out, steps_of(c.kept)) << "the steps a fresh list of the kept numbers has";
    }
    std::string out;
    for (const char* bad : {"0x", "A", "1PPPPPPPPP0"}) {
        EXPECT_EQ(drop_steps(bad, 0, 100, out), StepsDropped::unreadable) << bad;
        std::vector<std::uint32_t> read;
        EXPECT_FALSE(read_steps(bad, read)) << bad;
    }
}

}  // namespace
}  // namespace travex
