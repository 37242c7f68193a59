/*
 * Checks the small functions that turn values into page text, mostly through tables of inputs and
 * expected results. The append functions add to a string the caller owns, so each case starts with
 * an empty one, while the others return their result. A link target passes through two of them in
 * a fixed order, percent-encoding first and attribute escaping second. The tests share no state
 * and can run in any order.
 */
#include "page/page.h"

#include <gtest/gtest.h>

#include "page/board_frame.h"
#include "page/board_page.h"
#include "page/code_page.h"
#include "page/html.h"
#include "page/list_pages.h"

namespace travex {
namespace {

// A blank stands where a minus sign would. Small numbers stay plain while their digits fit in
// seven places after the point: .0001234 does, but 0.01234567 needs eight and gets an exponent.
// Rounding comes first, so 1.9999999 shows as 2.
TEST(NumberText, ShowsSevenSignificantDigitsPlainOrWithAnExponent) {
    struct Case {
        float x;
        const char* text;
    } cases[] = {
        {12, " 12"},
        {2.5f, " 2.5"},
        {1234567, " 1234567"},
        {1000000, " 1000000"},
        {12345678, " 1.234568E+07"},
        {10000000, " 1E+07"},
        {0.5f, " .5"},
        {0.01f, " .01"},
        {0.0001234f, " .0001234"},
        {0.00001234f, " 1.234E-05"},
        {0.01234567f, " 1.234567E-02"},
        {-3, "-3"},
        {0, " 0"},
        {9999999.0f, " 9999999"},
        {99999999.0f, " 1E+08"},
        {1.9999999f, " 2"},
        {3.4e38f, " 3.4E+38"},
        {1e-40f, " 9.999946E-41"},
    };
    for (const Case& c : cases) EXPECT_EQ(number_text(c.x), c.text) << c.x;
}

TEST(Escaping, LinkTargetsArePercentEncodedThenAttributeEscaped) {
    struct Case {
        const char* in;
        const char* encoded;
    } cases[] = {
        {"file.zip", "file.zip"},
        {"a b#c%d", "a%20b%23c%25d"},
        {"<x>\"?\\^`{|}", "%3Cx%3E%22%3F%5C%5E%60%7B%7C%7D"},
        {"\x01\x7f\xe9", "%01%7F%E9"},
        {"a&b=c;d'e", "a&b=c;d'e"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_percent_encoded(out, c.in);
        EXPECT_EQ(out, c.encoded) << c.in;
    }
    // The ampersand, which percent-encoding leaves alone, is escaped only in this second step.
    std::string attribute;
    append_attribute(attribute, "/dl?x=1&y=\"<2>\"");
    EXPECT_EQ(attribute, "/dl?x=1&amp;y=&quot;&lt;2&gt;&quot;");
}

TEST(Escaping, ShownTextEscapesMarkupAndMayMapACodePage) {
    std::string plain;
    append_shown_text(plain, "<script>alert(\"x\")</script> & \xb3\x01");
    EXPECT_EQ(plain, "&lt;script&gt;alert(\"x\")&lt;/script&gt; &amp; \xb3\x01");
    // With a code page, control bytes such as 0x03 and 0x7F are dropped, tab and line feed stay,
    // and high bytes become numeric references. Without one, as above, the bytes pass unchanged.
    // The literal is split after \x03 because the "a" would otherwise be read as another hex
    // digit.
    std::string mapped;
    append_shown_text(mapped,
                      "\x03"
                      "a\tb\n\xb3\xc4\x7f<",
                      437);
    EXPECT_EQ(mapped, "a\tb\n&#9474;&#9472;&lt;");
}

TEST(CodePages, MapTheirBytesToTheRightCharacters) {
    struct Case {
        int page;
        unsigned byte;
        char16_t character;
    } cases[] = {
        {437, 129, 252}, {437, 179, 9474}, {437, 196, 9472}, {437, 219, 9608}, {437, 225, 223},
        {850, 213, 305}, {850, 155, 248},  {866, 128, 1040}, {866, 239, 1103},
    };
    for (const Case& c : cases) {
        ASSERT_NE(code_page_table(c.page), nullptr);
        // The table covers only the upper half of the page, so byte 128 is entry 0.
        EXPECT_EQ((*code_page_table(c.page))[c.byte - 128], c.character) << c.page << " " << c.byte;
    }
    for (int page : {437, 850, 866}) {
        std::vector<char16_t> characters(code_page_table(page)->begin(),
                                         code_page_table(page)->end());
        // Sorting brings equal characters together, so unique returns the end only if no two bytes
        // share a character.
        std::sort(characters.begin(), characters.end());
        EXPECT_EQ(std::unique(characters.begin(), characters.end()), characters.end()) << page;
    }
    EXPECT_EQ(code_page_table(1252), nullptr);
}

// KB and MB are units of 1024, but the unit changes at 1000: 1535 bytes are 1.499 KB and show as
// 1, 1536 are 1.5 and show as 2. 1024512 bytes would round to 1001 KB, so they show as 1.0 MB.
// There is no unit above MB.
TEST(SizeText, RoundsAsTheBoardDoes) {
    struct Case {
        std::int64_t bytes;
        const char* shown;
    } cases[] = {
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1 KB"},
        {1535, "1 KB"},
        {1536, "2 KB"},
        {1024511, "1000 KB"},
        {1024512, "1.0 MB"},
        {2500000, "2.4 MB"},
        {1100000, "1.0 MB"},
        {1101005, "1.1 MB"},
        {5368709120, "5120.0 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(size_text(c.bytes), c.shown) << c.bytes;
}

// A file is new for `days` days back from today and after, up to tomorrow; counted in days of the
// calendar across months, years, leap days and centuries.
TEST(NewFiles, CountDaysAcrossMonthsYearsAndLeapDays) {
    // The pairs sit on either side of a limit: from December 2 to January 1 is exactly 30 days and
    // still new, December 1 is one day too far. An empty date is not new even with 9999 days.
    struct Case {
        Date date, today;
        int days;
        bool is_new, after_tomorrow;
    } cases[] = {
        {{2000, 2, 29}, {2000, 3, 1}, 1, true, false},
        {{2000, 2, 28}, {2000, 3, 1}, 1, false, false},
        {{2100, 2, 28}, {2100, 3, 1}, 1, true, false},  // 2100 has no leap day
        {{2100, 2, 27}, {2100, 3, 1}, 1, false, false},
        {{1999, 12, 2}, {2000, 1, 1}, 30, true, false},
        {{1999, 12, 1}, {2000, 1, 1}, 30, false, false},
        {{2000, 1, 1}, {1999, 12, 31}, 0, true, false},  // tomorrow
        {{2000, 1, 2}, {1999, 12, 31}, 0, false, true},
        {{1969, 12, 31}, {1970, 1, 1}, 1, true, false},
        {{1600, 2, 29}, {1600, 3, 2}, 1, false, false},
        {{0, 0, 0}, {2000, 1, 1}, 9999, false, false},  // no date
    };
    for (const Case& c : cases) {
        const std::string at = date_text(c.date) + " on " + date_text(c.today);
        EXPECT_EQ(is_new_file(c.date, c.today, c.days), c.is_new) << at;
        EXPECT_EQ(dated_after_tomorrow(c.date, c.today), c.after_tomorrow) << at;
    }
}

}  // namespace
}  // namespace travex
