/*
 * Checks the text helpers' edge cases by comparing results with literal values, and failures with
 * the code that error_of gets from running a lambda. Positions count from one, and zero means not
 * found. Counts past the end are clamped, while negative counts, a zero start or an oversized
 * result are errors.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include "support/stops.h"

namespace travex {
namespace {

using testing::error_of;

TEST(CleanText, NulsBecomeSpacesInPlaceAndTheResultIsStripped) {
    // The explicit length 3 keeps the embedded NULs, which a plain literal would end at. The after
    // field is the caller's text following the in-place call: NULs have become spaces but nothing
    // is trimmed, so "\0A\0" leaves " A " and returns "A". Tabs survive.
    struct Case {
        std::string in, result, after;
    } cases[] = {
        {"", "", ""},
        {std::string("\0 \0", 3), "", "   "},
        {std::string("\0A\0", 3), "A", " A "},
        {"\tX ", "\tX", "\tX "},
        {"  a b  ", "a b", "  a b  "},
    };
    for (Case& c : cases) {
        Text text = c.in;
        EXPECT_EQ(clean_text(text), c.result);
        EXPECT_EQ(text, c.in) << "the caller's text is only read";
        EXPECT_EQ(clean_text_in_place(text), c.result);
        EXPECT_EQ(text, c.after);
        EXPECT_EQ(clean_text_in_place(text), c.result) << "a second call gives the same";
    }
}

TEST(StringRules, FindCountsFromOneAndGivesZeroWhenAbsent) {
    EXPECT_EQ(text_find("", ""), 0);
    // An empty pattern matches at the start position while that lies within the text, so start 3
    // gives 3 but start 4 gives 0.
    EXPECT_EQ(text_find("abc", ""), 1);
    EXPECT_EQ(text_find("abc", "", 3), 3);
    EXPECT_EQ(text_find("abc", "", 4), 0);
    EXPECT_EQ(text_find("abc", "A"), 0);
    EXPECT_EQ(text_find("abab", "ab"), 1);
    EXPECT_EQ(text_find("abab", "ab", 2), 3);
    EXPECT_EQ(text_find("ab", "abc"), 0);
    EXPECT_EQ(error_of([] { text_find("a", "a", 0); }), kIllegalFunctionCall);
}

TEST(StringRules, CutsClampToTheText) {
    EXPECT_EQ(text_left("abc", 5), "abc");
    EXPECT_EQ(text_left("abc", 0), "");
    EXPECT_EQ(text_right("abc", 2), "bc");
    EXPECT_EQ(text_right("abc", 9), "abc");
    EXPECT_EQ(text_mid("abc", 2, 9), "bc");
    // Start 4 is just past the three characters, which yields empty text, not an error.
    EXPECT_EQ(text_mid("abc", 4, 1), "");
    EXPECT_EQ(error_of([] { text_left("a", -1); }), kIllegalFunctionCall);
    EXPECT_EQ(error_of([] { text_right("a", -1); }), kIllegalFunctionCall);
    EXPECT_EQ(error_of([] { text_mid("a", 0, 1); }), kIllegalFunctionCall);
    EXPECT_EQ(error_of([] { character_from_code(256); }), kIllegalFunctionCall);
    EXPECT_EQ(character_from_code(0), std::string(1, '\0'));
}

TEST(StringRules, CaseMappingTouchesAsciiLettersOnly) {
    // Bytes above 0x7F must pass through unchanged.
    EXPECT_EQ(upper_ascii("Read.Me \x82\xe9z"), "READ.ME \x82\xe9Z");
    EXPECT_EQ(lower_ascii("Read.Me \x90\xc9Z"), "read.me \x90\xc9z");
    EXPECT_FALSE(text_equal("a", "A"));
    EXPECT_FALSE(text_equal("a", "a "));
    EXPECT_EQ(strip_leading_spaces("  a "), "a ");
    EXPECT_EQ(strip_trailing_spaces(" a  "), " a");
    EXPECT_EQ(strip_trailing_spaces("   "), "");
}

TEST(StringRules, TextsStopAtTheLimit) {
    // Starting one below the limit shows that reaching it exactly is allowed and the next
    // character fails.
    Text text(kTextLimit - 1, 'x');
    text_append(text, 'y');
    EXPECT_EQ(text.size(), kTextLimit);
    EXPECT_EQ(error_of([&] { text_append(text, 'z'); }), kIllegalFunctionCall);
    EXPECT_EQ(error_of([] { text_concat(Text(20000, 'a'), Text(20000, 'b')); }),
              kIllegalFunctionCall);
}

}  // namespace
}  // namespace travex
