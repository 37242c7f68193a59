/*
 * Pins how the command line becomes run options: the arguments join into one tail, the tail is
 * split at its option letters, and each value is gathered as text. The -A text is then read as a
 * double and narrowed to a float. Tables of inputs cover each stage separately, and bad numbers
 * are recognised by the error code with which the parse stops.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/stops.h"

namespace travex {
namespace {

using testing::error_of;

TEST(CommandTail, JoinsArgumentsCutsAtCrAndUpperCases) {
    EXPECT_EQ(typed_tail_from({}), "");
    EXPECT_EQ(typed_tail_from({"-a", "5", "-d", "out.htm"}), "-a 5 -d out.htm");
    // The joined text is "  -b /x\r-a 2": its leading blanks go, and the carriage return ends the
    // tail, so the second option is lost.
    EXPECT_EQ(typed_tail_from({"  -b", "/x\r-a 2"}), "-b /x");
    // Inner tabs, trailing blanks and bytes above 127 survive; the argument's own blank plus the
    // joining one makes two.
    EXPECT_EQ(typed_tail_from({"-a\t1 ", "\xe9"}), "-a\t1  \xe9");
}

struct ParseCase {
    const char* tail;
    float area;
    const char* destination;
    const char* base_url;
};

TEST(ParseCommandLine, FillsTheOptionsFromTheTail) {
    // A repeated option appends to its value: "-A 1 -A 2" gathers " 1 " and " 2", and since blanks
    // inside a number are skipped, the area is 12. A hyphen after a blank starts a new option, so
    // "-A -5" leaves the area 0. The destination keeps its blanks, while the base URL gains a
    // closing slash if it has none.
    const ParseCase cases[] = {
        {"", 0, "", ""},
        {"-A 5 -D OUT.HTM -B /PUB/FILES", 5, " OUT.HTM ", "/PUB/FILES/"},
        {"-a 5 -d out.htm -b /pub/files", 5, " out.htm ", "/pub/files/"},
        {"-A5", 5, "", ""},
        {"-A -5", 0, "", ""},
        {"-A 1 -A 2", 12, "", ""},
        {"-A 5 -A", 5, "", ""},
        {"-A 2.6", 2.6f, "", ""},
        {"-A 0.4", 0.4f, "", ""},
        {"-A 1E1", 10, "", ""},
        {"-a 1e1", 10, "", ""},
        {"-A &H1F", 31, "", ""},
        {"-A &h1f", 31, "", ""},
        {"-A &HFFFF", -1, "", ""},
        {"-A & H1F", 0, "", ""},
        {"-A 5X7", 5, "", ""},
        {"-D A -D B", 0, " A  B", ""},
        {"-D Files.Htm", 0, " Files.Htm", ""},
        // Each -B value loses its blanks, and the URL keeps the case it was typed in.
        {"-B /PUB/ -A 3", 3, "", "/PUB/"},
        {"-B /pub/ -B files", 0, "", "/pub/files/"},
        {"-B /Files/ -D out.htm", 0, " out.htm", "/Files/"},
        {"-B \t/x\t -A 1", 1, "", "/x/"},
        {"-B", 0, "", "/"},
        {"-B    -A 2", 2, "", "/"},
        {"-X 12 -A 3", 3, "", ""},
        {"-A 3 -", 3, "", ""},
        {"-D\tX", 0, "\tX", ""},
        // A hyphen inside a value belongs to it.
        {"-B /MY-FILES/", 0, "", "/MY-FILES/"},
        {"-B http://my-bbs.example/Files/ -A 1", 1, "", "http://my-bbs.example/Files/"},
        {"-D FILE-LIST.HTM", 0, " FILE-LIST.HTM", ""},
        {"-B/PUB/-BFILES", 0, "", "/PUB/-BFILES/"},
    };
    for (const ParseCase& c : cases) {
        // Fresh options for each row, because values accumulate across what is parsed into them.
        RunOptions options;
        parse_tail(c.tail, options);
        EXPECT_EQ(options.area_number, c.area) << c.tail;
        EXPECT_EQ(options.destination, c.destination) << c.tail;
        EXPECT_EQ(options.base_url, c.base_url) << c.tail;
    }
}

TEST(ParseCommandLine, StopsAsSoonAsTheOffendingCharacterIsAppended) {
    struct Case {
        const char* tail;
        // The expected error code, 0 when the parse runs to its end.
        int error;
    } cases[] = {
        {"-A 2.5%", kTypeMismatch},
        {"-A 40000%", kTypeMismatch},
        {"-A 1E309", kOverflow},
        {"-A 1E39", kOverflow},
        {"-A 1E30", 0},
        {"-A 5%", 0},
    };
    for (const Case& c : cases) {
        RunOptions options;
        EXPECT_EQ(error_of([&] { parse_tail(c.tail, options); }), c.error) << c.tail;
    }
    RunOptions options;
    error_of([&] { parse_tail("-A 1E309", options); });
    // The area is evaluated again after each character: " 1E30" fits a float and is stored, then
    // the 9 makes 1E309, which stops the parse before a new value is stored.
    EXPECT_EQ(options.area_number, 1e30f) << "the value before the last digit stands";
}

TEST(ParseCommandLine, GathersTheCodePageOption) {
    RunOptions options;
    parse_tail("-A 1 -C 437", options);
    EXPECT_TRUE(options.code_page_given);
    // The text is kept as typed, with the blank that followed the option letter.
    EXPECT_EQ(options.code_page, " 437");
    RunOptions none;
    parse_tail("-A 1", none);
    EXPECT_FALSE(none.code_page_given);
}

// Reading ends at the first character that cannot continue the number, and text with no digits
// gives 0. Hexadecimal up to &HFFFF is a signed 16-bit value, so &HFFFF is -1, but a closing &
// makes it 65535.
TEST(NumericValue, ReadsEveryForm) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},
        {" ", 0},
        {".", 0},
        {"+", 0},
        {"-0", 0},
        {"x5", 0},
        {" 1 2", 12},
        {"- 5", -5},
        {"\t\n7", 7},
        {"1.5", 1.5},
        {".25", 0.25},
        {"3.", 3},
        {"1.2.3", 1.2},
        {"5-3", 5},
        {"5E", 5},
        {"5E+", 5},
        {"2E3", 2000},
        {"2e-2", 0.02},
        {"1D2", 100},
        {"1 E 2", 100},
        {"007", 7},
        {"0.05", 0.05},
        {"1234567890123456789", 123456789012345678e1},
        {"1e-400", 0},
        {"&H1F", 31},
        {"&h1f", 31},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H7FFF", 32767},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H-5", -5},
        {"&HFFFF&", 65535},
        {"&O17", 15},
        {"&17", 15},
        {"&9", 0},
        {"&H", 0},
        {"& H1F", 0},
        {"&-7", -7},
        {"5!", 5},
        {"5#", 5},
        {"5 %", 5},
        {"-32768%", -32768},
        {"&HFFFF%", -1},
        {"2147483647&", 2147483647.0},
        {"&H7FFFFFFF&", 2147483647.0},
    };
    for (const Case& c : cases) {
        // No row expects -999, so a call that stops early also fails the value check.
        double value = -999;
        EXPECT_EQ(error_of([&] { value = numeric_value(c.text); }), 0) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(NumericValue, RefusesTypeMarksThatDoNotFitAndHugeNumbers) {
    // A % needs a whole number from -32768 to 32767, and & one that fits 32 signed bits. A decimal
    // point or exponent rules both out, even where the value is whole, as in "1.0&" and "1E2%".
    const char* mismatches[] = {"2.5%", "1E2%",     "40000%",      "-32769%", "2147483648&",
                                "1.0&", "&H10000%", "&HFFFFFFFF&", ".%"};
    for (const char* text : mismatches) {
        EXPECT_EQ(error_of([&] { numeric_value(text); }), kTypeMismatch) << text;
    }
    EXPECT_EQ(error_of([] { numeric_value("1E309"); }), kOverflow);
    // An exponent too big for a 32-bit integer must still count as overflow, not wrap round to a
    // small one.
    EXPECT_EQ(error_of([] { numeric_value("1E99999999999999"); }), kOverflow);
}

TEST(SinglePrecision, RoundsToNearestAndStopsBeyondItsRange) {
    EXPECT_EQ(single_precision(0.1), 0.1f);
    EXPECT_EQ(single_precision(3.4e38), 3.4e38f);
    EXPECT_EQ(error_of([] { single_precision(1e39); }), kOverflow);
    EXPECT_EQ(error_of([] { single_precision(-1e39); }), kOverflow);
    // Too small for a float is not an error: the value becomes zero.
    EXPECT_EQ(single_precision(1e-50), 0.0f);
}

}  // namespace
}  // namespace travex
