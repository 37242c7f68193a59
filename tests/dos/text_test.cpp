/*
 * Pins down the DOS text helpers: cleaning, right cuts, ASCII case mapping and the length limit.
 * The helpers are plain functions on text, so the tests share no state. Calls that must fail go
 * through error_of, which yields the error number to compare.
 */
#include "dos/text.h"

#include <gtest/gtest.h>

#include "support/stops.h"

namespace travex {
namespace {

using testing::error_of;

TEST(CleanText, NulsBecomeSpacesAndTheResultIsStripped) {
    // The length 3 is given because a plain literal would end at its first NUL, turning "a\0b"
    // into "a".
    struct Case {
        std::string in, result;
    } cases[] = {
        {"", ""},
        {std::string("\0 \0", 3), ""},
        {std::string("\0A\0", 3), "A"},
        {std::string("a\0b", 3), "a b"},
        {"\tX ", "\tX"},
        {"  a b  ", "a b"},
    };
    for (Case& c : cases) {
        const Text text = c.in;
        EXPECT_EQ(clean_text(text), c.result);
        Text appended = "x";
        append_clean_text(appended, text);
        EXPECT_EQ(appended, "x" + c.result);
    }
}

TEST(StringRules, RightCutsClampToTheText) {
    EXPECT_EQ(text_right("abc", 2), "bc");
    EXPECT_EQ(text_right("abc", 9), "abc");
    EXPECT_EQ(error_of([] { text_right("a", -1); }), kIllegalFunctionCall);
}

TEST(StringRules, CaseMappingTouchesAsciiLettersOnly) {
    EXPECT_EQ(upper_ascii("Read.Me \x82\xe9z"), "READ.ME \x82\xe9Z");
    EXPECT_EQ(lower_ascii("Read.Me \x90\xc9Z"), "read.me \x90\xc9z");
    EXPECT_EQ(strip_leading_spaces("  a "), "a ");
}

TEST(StringRules, TextsStopAtTheLimit) {
    // One byte short, so the first append lands on the limit and the second is refused.
    Text text(kTextLimit - 1, 'x');
    text_append(text, 'y');
    EXPECT_EQ(text.size(), kTextLimit);
    EXPECT_EQ(error_of([&] { text_append(text, 'z'); }), kIllegalFunctionCall);
    EXPECT_EQ(error_of([] { text_concat(Text(20000, 'a'), Text(20000, 'b')); }),
              kIllegalFunctionCall);
}

}  // namespace
}  // namespace travex
