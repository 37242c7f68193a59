/*
 * Checks what Console::render sends and how it moves the column. The tests set column, width and
 * out_is_console directly, render text into a string, and compare the bytes or the column left
 * behind, from which the next render starts.
 */
#include "io/console.h"

#include <gtest/gtest.h>

namespace travex {
namespace {

// The bytes one write of `text` sends.
std::string rendered(Console& c, std::string_view text, bool line_end) {
    std::string out;
    c.render(text, line_end, out);
    return out;
}

Console redirected(int column, int width = 80) {
    Console c;
    c.column = column;
    c.width = width;
    return c;
}

TEST(ConsoleWidthRule, StartsANewLineBeforeATextThatDoesNotFit) {
    // 70 + 11 = 81 passes a width of 80 and breaks first, 70 + 10 = 80 still fits, and column 0
    // gets no break even for 300 bytes. Width 400 does not act as 400: 1 + 256 breaks, 1 + 255
    // does not.
    struct Case {
        int column, width;
        std::size_t length;
        bool line_end_first;
    } cases[] = {
        {70, 80, 11, true},  {70, 80, 10, false},  {0, 80, 300, false},
        {1, 400, 256, true}, {1, 400, 255, false}, {0, 80, 0, false},
    };
    for (const Case& c : cases) {
        Console console = redirected(c.column, c.width);
        const std::string text(c.length, 'x');
        const std::string out = rendered(console, text, false);
        EXPECT_EQ(out, (c.line_end_first ? "\r\n" : "") + text)
            << c.column << "/" << c.width << " " << c.length;
    }
}

TEST(ConsoleWidthRule, ColumnFollowsTabsLineEndsAndTheScreenEdge) {
    Console c = redirected(0);
    // The tab moves from column 2 to the stop at 8, and c makes it 9.
    rendered(c, "ab\tc", false);
    EXPECT_EQ(c.column, 9);
    EXPECT_EQ(rendered(c, "x\ny", false), "x\r\ny");
    EXPECT_EQ(c.column, 1);
    EXPECT_EQ(rendered(c, "a\rb", true), "a\r\nb\r\n");
    EXPECT_EQ(c.column, 0);
    rendered(c, std::string(100, 'x'), false);
    EXPECT_EQ(c.column, 100) << "redirected output does not wrap";

    Console screen = redirected(0, 80);
    screen.out_is_console = true;
    // 85 bytes fill one row of 80 and leave 5 on the next.
    rendered(screen, std::string(85, 'x'), false);
    EXPECT_EQ(screen.column, 5) << "the screen wraps at its right edge";
}

TEST(ConsoleOnTerminal, ControlBytesShowAsQuestionMarks) {
    Console screen = redirected(0);
    screen.out_is_console = true;
    EXPECT_EQ(rendered(screen, "a\x1b[2J\x7f\t\xb3", false), "a?[2J?\t\xb3");
    // Redirected output gets the same control bytes unaltered.
    Console file = redirected(0);
    EXPECT_EQ(rendered(file, "a\x1b[2J\x7f", false), "a\x1b[2J\x7f");
}

}  // namespace
}  // namespace travex
