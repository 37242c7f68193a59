// The files of a word as the index writes them, steps from one number to the next, and the
// numbers of an area replaced in them without reading further than they go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/word_table.h"
#include "support/steps.h"

namespace travex {
namespace {

std::string steps_of(const std::vector<std::uint32_t>& ids) {
    std::string steps;
    append_steps(steps, ids);
    return steps;
}

using testing::numbers_of_steps;

TEST(Steps, ReplaceTheNumbersOfARangeAndKeepTheRestAsTheyWere) {
    struct Case {
        std::vector<std::uint32_t> ids;
        std::uint32_t from, to;
        bool keep;
        std::vector<std::uint32_t> inside, result;  // result empty and `none`: nothing changes
        Spliced spliced;
    };
    const Case cases[] = {
        // Taken out, the step after them made from the number before them.
        {{1, 5, 40, 41, 5000, 5001}, 40, 100, false, {}, {1, 5, 5000, 5001}, Spliced::changed},
        {{0, 1, 2}, 0, 2, false, {}, {2}, Spliced::changed},
        {{3, 70000, 70001}, 10, 70001, false, {}, {3, 70001}, Spliced::changed},
        {{3, 4}, 3, 5, false, {}, {}, Spliced::changed},
        {{30, 31, 999}, 31, 1000, false, {}, {30}, Spliced::changed},
        {{1, 5, 200}, 6, 200, false, {}, {}, Spliced::none},
        {{1, 5, 200}, 201, 300, false, {}, {}, Spliced::none},
        {{}, 0, 10, false, {}, {}, Spliced::none},
        // Taken out and put in anew.
        {{1, 40, 41, 5000}, 40, 100, false, {45, 99}, {1, 45, 99, 5000}, Spliced::changed},
        {{}, 40, 100, false, {50}, {50}, Spliced::changed},
        // Put in beside those kept.
        {{1, 40, 5000}, 40, 100, true, {41, 70}, {1, 40, 41, 70, 5000}, Spliced::changed},
        {{1, 5000}, 40, 100, true, {40}, {1, 40, 5000}, Spliced::changed},
        {{1, 2}, 40, 100, true, {99}, {1, 2, 99}, Spliced::changed},
        {{1, 50, 5000}, 40, 100, true, {}, {}, Spliced::none},
    };
    std::vector<std::uint32_t> scratch;
    for (const Case& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(splice_steps(steps_of(c.ids), c.from, c.to, c.keep, c.inside, scratch, out),
                  c.spliced)
            << c.from;
        if (c.spliced == Spliced::none) {
            EXPECT_EQ(out, "untouched");
            continue;
        }
        EXPECT_EQ(numbers_of_steps(out), c.result) << c.from << " to " << c.to;
        EXPECT_EQ(out, steps_of(c.result)) << "the steps a fresh list of the numbers has";
    }
    std::string out;
    for (const char* bad : {"0x", "A", "1PPPPPPPPP0"}) {
        EXPECT_EQ(splice_steps(bad, 0, 100, false, {}, scratch, out), Spliced::unreadable) << bad;
    }
}

// A piece of names writes each file's number as a step from 0, read back one at a time.
TEST(Steps, ANumberIsReadBackAsItWasWritten) {
    for (const std::uint32_t n : {0u, 31u, 32u, 70000u, 0xFFFFFFFFu}) {
        std::string steps = steps_of({n}) + "5";
        std::string_view in = steps;
        std::uint32_t read = 1;
        ASSERT_TRUE(read_step(in, read)) << n;
        EXPECT_EQ(read, n);
        EXPECT_EQ(in, "5") << "the step after it is left";
    }
    for (const char* bad : {"", "A", "x", "PPPPPPP0"}) {  // the last is past 32 bits
        std::string_view in = bad;
        std::uint32_t read = 0;
        EXPECT_FALSE(read_step(in, read)) << bad;
    }
}

}  // namespace
}  // namespace travex
