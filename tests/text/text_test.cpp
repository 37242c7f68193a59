#include "text/text.h"

#include <gtest/gtest.h>

#include "text/run_stop.h"

namespace travex {
namespace {

TEST(CleanText, TurnsNulsIntoSpacesAndStrips) {
    Text t("\0A\0", 3);
    EXPECT_EQ(clean_text(t), "A");
    EXPECT_EQ(t, " A ");
}

}  // namespace
}  // namespace travex
