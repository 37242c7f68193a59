/*
 * Follows a listing from single lines to a complete scan. The first tests check the pieces:
 * classify_line sorts a line by its start, split_entry_line takes an entry line apart, and
 * continuation_text extracts the text of a marked line. The fixture tests then run scan_listing on
 * whole files and compare the entries and description lines it builds. The last tests cover the
 * time after the scan, when check_unchanged must end the run if the listing on disk is no longer
 * the one that was read.
 */
#include "listing/listing.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/fixture.h"
#include "support/stops.h"

namespace travex {
namespace {

using testing::crlf;
using testing::ScratchDir;

TEST(ClassifyLine, TellsEntriesFromCommentsContinuationsAndBlanks) {
    // White space before a + or | does not matter, but before other text it makes the line
    // indented, even if a file name follows. A leading ! is not enough to decide: !FREE.ZIP is an
    // entry and "!! shout" a comment. Whether an indented line belongs to a description depends on
    // the lines before it, which this function does not see.
    struct Case {
        const char* line;
        LineClass kind;
    } cases[] = {
        {"", LineClass::blank},
        {"    ", LineClass::blank},
        {" \t \t", LineClass::blank},
        {"\t+ more", LineClass::continuation},
        {" \t| more", LineClass::continuation},
        {"+ more", LineClass::continuation},
        {"   | more", LineClass::continuation},
        {"  +", LineClass::continuation},
        {"FOO.ZIP desc", LineClass::entry},
        {"foo.zip", LineClass::entry},
        {"9LIVES.ARJ x", LineClass::entry},
        {"_X.ZIP", LineClass::entry},
        {"#1.ZIP", LineClass::entry},
        {"$X.ZIP", LineClass::entry},
        {"!FREE.ZIP", LineClass::entry},
        {"!! shout", LineClass::comment},
        {"===== Utilities =====", LineClass::comment},
        {"; uploaded by sysop", LineClass::comment},
        {"  indented text", LineClass::indented},
        {"\tTAB.ZIP", LineClass::indented},
        {"\xc9\xcd\xcd\xbb", LineClass::comment},
    };
    for (const Case& c : cases) EXPECT_EQ(classify_line(c.line), c.kind) << c.line;
}

TEST(FirstDescription, CutsAfterTheCounterOrAfterTheName) {
    // After a counter one space is dropped, so "[0]  Two spaces" keeps its second space and
    // "[12]Tight" loses nothing. Without a counter all the space after the name goes. Brackets are
    // a counter only if they hold a number and follow the name or its size and date words; "Uses [
    // 5] slots" is therefore plain description.
    struct Case {
        const char* line;
        const char* description;
    } cases[] = {
        {"FOO.ZIP [ 12] The foo tool", "The foo tool"},
        {"FOO.ZIP 12345 01-02-93 [3] Sized and dated", "Sized and dated"},
        {"FOO.ZIP 12345 01/02/1993 [0]  Two spaces", " Two spaces"},
        {"FOO.ZIP [12]Tight", "Tight"},
        {"FOO.ZIP [ 1]", ""},
        {"FOO.ZIP [ 1] ", ""},
        {"FOO.ZIP    Plain description", "Plain description"},
        {"SMILEY.ZIP Smiley :-] face", "Smiley :-] face"},
        {"FOO.ZIP Uses [ 5] slots", "Uses [ 5] slots"},
        {"FOO.ZIP [new] release", "[new] release"},
        {"FOO.ZIP [] empty", "[] empty"},
        {"FOO.ZIP 12k [3] x", "12k [3] x"},
        {"FOO.ZIP", ""},
        {"FOO.ZIP   ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split_entry_line(c.line).description, c.description) << c.line;
}

TEST(ContinuationText, PlusLinesLoseTheirMarkerBarLinesStayWhole) {
    // The text after + keeps its own leading space. A bar line keeps even the indentation before
    // the bar.
    EXPECT_EQ(continuation_text("   + more"), " more");
    EXPECT_EQ(continuation_text("+"), "");
    EXPECT_EQ(continuation_text("  | needs a C++ compiler"), "  | needs a C++ compiler");
    EXPECT_EQ(continuation_text("|x"), "|x");
}

// The fixture has the same name as the type under test, so the tests below must write
// travex::Listing to get the latter.
class Listing : public ::testing::Test {
  protected:
    // The names of a listing and the description lines of each of its entries.
    std::vector<std::pair<std::string, std::vector<std::string>>> rows_of(
        const std::string& bytes) {
        // Replaces the file on each call, so one test can run many listings in the same directory.
        dir.write("LIST.BBS", bytes);
        travex::Listing listing;
        scan_listing(run, "LIST.BBS", kMonthDayYear, listing);
        std::vector<std::pair<std::string, std::vector<std::string>>> rows;
        for (const Entry& entry : listing.entries) {
            // A vector of pairs rather than a map keeps file order and repeated names, both of
            // which the cases compare.
            rows.emplace_back(entry.name, texts_of(entry.lines));
        }
        return rows;
    }

    ScratchDir dir;
    RunState run;
};

using Rows = std::vector<std::pair<std::string, std::vector<std::string>>>;

TEST_F(Listing, EveryRowGetsItsOwnEntryAndContinuations) {
    // A description grows until a blank or a comment; marked or indented lines after that belong
    // to no entry, so "+ not A's" appears in no row. Indented lines lose their leading white
    // space, while bar lines keep theirs. In UP.ZIP the date is taken as a board word, but 06:34
    // is neither size nor date, so the description starts there. G.ZIP has a counter and no text
    // and still gets one line, an empty one.
    struct Case {
        const char* what;
        std::string listing;
        Rows rows;
    } cases[] = {
        {"empty", "", {}},
        {"blanks and continuations only", crlf({"", "  ", "+ x", " | y"}), {}},
        {"name inside an earlier line",
         crlf({"DATA.ZIP [1] Data, see A.ZIP", "+ more data", "A.ZIP [2] The A file"}),
         {{"DATA.ZIP", {"Data, see A.ZIP", " more data"}}, {"A.ZIP", {"The A file"}}}},
        {"repeated names",
         crlf({"X.ZIP [1] first", "X.ZIP [2] second", "| bar line"}),
         {{"X.ZIP", {"first"}}, {"X.ZIP", {"second", "| bar line"}}}},
        {"comments and blanks end a description",
         crlf({"===== Utilities =====", "A.ZIP one", "; comment", "+ not A's", "B.ZIP two", "",
               "+ not B's", "C.ZIP three", "  | c's"}),
         {{"A.ZIP", {"one"}}, {"B.ZIP", {"two"}}, {"C.ZIP", {"three", "  | c's"}}}},
        {"case kept", crlf({"Read.Me [0] mixed"}), {{"Read.Me", {"mixed"}}}},
        {"LF, CR and CR LF line ends",
         "A.ZIP one\n+ more\rB.ZIP two\r\nC.ZIP three\n",
         {{"A.ZIP", {"one", " more"}}, {"B.ZIP", {"two"}}, {"C.ZIP", {"three"}}}},
        {"tabs split names, sizes, dates and counters",
         "D.ZIP\tTabbed description\nE.ZIP\t12345\t01-02-93\t[3]\tCounted\nF.ZIP \t Spaced\n"
         "G.ZIP\t[ 1]\n",
         {{"D.ZIP", {"Tabbed description"}},
          {"E.ZIP", {"Counted"}},
          {"F.ZIP", {"Spaced"}},
          {"G.ZIP", {""}}}},
        {"indented description lines, after the entry and after its markers",
         crlf({"UP.ZIP     12/15/2010 06:34 PM  11258 Bytes",
               "                                 An upload processor's description",
               "\t\tsecond line", "+ marked", "   third line", "\t| bar", "NEXT.ZIP next"}),
         {{"UP.ZIP",
           {"06:34 PM  11258 Bytes", "An upload processor's description", "second line", " marked",
            "third line", "\t| bar"}},
          {"NEXT.ZIP", {"next"}}}},
        {"indented lines after a blank or a comment, or first, are comments",
         crlf({"   before any entry", "A.ZIP a", "", "   orphan", "B.ZIP b", "; note",
               "\torphan too"}),
         {{"A.ZIP", {"a"}}, {"B.ZIP", {"b"}}}},
        {"box drawing comment",
         crlf({"\xc9\xcd\xbb", "\xba Title \xba", "Q.ZIP [9] \xb3 box \xb3"}),
         {{"Q.ZIP", {"\xb3 box \xb3"}}}},
        {"last line without a line end", "A.ZIP x\r\n+ y", {{"A.ZIP", {"x", " y"}}}},
        {"a next line longer than a short read",
         crlf({"A.ZIP a", "B.ZIP " + std::string(2000, 'b')}),
         {{"A.ZIP", {"a"}}, {"B.ZIP", {std::string(2000, 'b')}}}},
        {"a last description longer than the largest read",
         crlf({"A.ZIP a", "Z.ZIP z", "+" + std::string(30000, 'x'), "+" + std::string(30000, 'y'),
               "+" + std::string(30000, 'z')}),
         {{"A.ZIP", {"a"}},
          {"Z.ZIP",
           {"z", std::string(30000, 'x'), std::string(30000, 'y'), std::string(30000, 'z')}}}},
    };
    // Reads too short to hold a line give the same rows.
    for (const std::size_t read_limit : {65536, 5}) {
        // scan_listing gets its read size through run, so setting it here reaches the scans in
        // rows_of. At 5 bytes a line has to be pieced together from several reads; at 65536 the
        // three lines of 30000 in the last case still need more than one.
        run.read_limit = read_limit;
        for (const Case& c : cases) {
            EXPECT_EQ(rows_of(c.listing), c.rows) << c.what << ", reads of " << read_limit;
        }
    }
}

TEST_F(Listing, ManyEntriesAreAllKept) {
    std::string listing;
    for (int i = 0; i < 2500; ++i) listing += "F" + std::to_string(i) + ".ZIP [1] file\r\n";
    const Rows rows = rows_of(listing);
    // Must stop the test on a shortfall, since the next line indexes the last of the 2500 rows.
    ASSERT_EQ(rows.size(), 2500u);
    EXPECT_EQ(rows[2499].first, "F2499.ZIP");
}

TEST(SplitEntryLine, TakesTheSizeDateAndCounterWordsBeforeTheDescription) {
    // These are passed to split_entry_line as its date format, so they must agree with the numbers
    // it uses.
    constexpr int mdy = 0, ymd = 1, dmy = 2;
    // A size or counter of -1 means that the line has none, and an empty Date that no usable date
    // was found. words is the stretch of the line holding size and date, with its separators as
    // typed, as in "1024\t12-31-99". Spaces inside a counter are skipped, so [12 3] is 123, and a
    // longer number is held at 999,999,999. Two-digit years from 80 on are in the 1900s and lower
    // ones in the 2000s: 80 is 1980, 79 is 2079.
    struct Case {
        const char* line;
        int date_format;
        const char* words;
        std::int64_t size;
        Date date;
        std::int32_t counter;
        const char* description;
    } cases[] = {
        // A counter after the name, alone or after size and date words.
        {"PKZ204G.EXE 202574 02-01-93 [ 41] PKZIP",
         mdy,
         "202574 02-01-93",
         202574,
         {1993, 2, 1},
         41,
         "PKZIP"},
        {"A.ZIP\t1024\t12-31-99\t[7]\tTabbed",
         mdy,
         "1024\t12-31-99",
         1024,
         {1999, 12, 31},
         7,
         "Tabbed"},
        {"A.ZIP [ 0] Never fetched", mdy, "", -1, {}, 0, "Never fetched"},
        {"A.ZIP [12 3] x", mdy, "", -1, {}, 123, "x"},
        {"A.ZIP [99999999999999999] x", mdy, "", -1, {}, 999'999'999, "x"},
        {"A.ZIP 123 [2] counted", mdy, "123", 123, {}, 2, "counted"},
        // No counter: the words are the board's when they hold a real date.
        {"BLS1A.ARC    129540 05-01-93 Best of",
         mdy,
         "129540 05-01-93",
         129540,
         {1993, 5, 1},
         -1,
         "Best of"},
        {"A.ZIP 05-01-93 1234 Size after date",
         mdy,
         "05-01-93 1234",
         1234,
         {1993, 5, 1},
         -1,
         "Size after date"},
        {"A.ZIP 93/05/01 x", ymd, "93/05/01", -1, {1993, 5, 1}, -1, "x"},
        {"A.ZIP 01/05/93 x", dmy, "01/05/93", -1, {1993, 5, 1}, -1, "x"},
        {"A.ZIP 01/05/1993 x", dmy, "01/05/1993", -1, {1993, 5, 1}, -1, "x"},
        {"A.ZIP 05-01-2026 x", mdy, "05-01-2026", -1, {2026, 5, 1}, -1, "x"},
        {"A.ZIP 01-02-79 x", mdy, "01-02-79", -1, {2079, 1, 2}, -1, "x"},
        {"A.ZIP 01-02-80 x", mdy, "01-02-80", -1, {1980, 1, 2}, -1, "x"},
        {"A.ZIP 1993-05-01 x", dmy, "1993-05-01", -1, {1993, 5, 1}, -1, "x"},
        {"A.ZIP 01.05.1993 x", dmy, "01.05.1993", -1, {1993, 5, 1}, -1, "x"},
        {"A.ZIP 1993.05.01 x", mdy, "1993.05.01", -1, {1993, 5, 1}, -1, "x"},
        {"A.ZIP 02-29-96 leap", mdy, "02-29-96", -1, {1996, 2, 29}, -1, "leap"},
        {"A.ZIP 123 02-01-93", mdy, "123 02-01-93", 123, {1993, 2, 1}, -1, ""},
        // One size and one date at most: the next word begins the description, number or not.
        {"99V13.ZIP 84780 07-16-93 99 Year Conquest",
         mdy,
         "84780 07-16-93",
         84780,
         {1993, 7, 16},
         -1,
         "99 Year Conquest"},
        {"DRAWPOKE.ZIP 162961 06-04-93 5 Card Draw Poker",
         mdy,
         "162961 06-04-93",
         162961,
         {1993, 6, 4},
         -1,
         "5 Card Draw Poker"},
        {"A.ZIP 12345 99 03-27-92 desc", mdy, "12345", 12345, {}, -1, "99 03-27-92 desc"},
        {"A.ZIP 03-27-92 04-01-92 twice", mdy, "03-27-92", -1, {1992, 3, 27}, -1, "04-01-92 twice"},
        // A date in another of the formats is still the board's date word, but no date here: the
        // date is the file's.
        {"A.ZIP 55475 03-27-92 misfit", dmy, "55475 03-27-92", 55475, {}, -1, "misfit"},
        {"A.ZIP 13-01-93 no month 13", mdy, "13-01-93", -1, {}, -1, "no month 13"},
        {"A.ZIP 05-01-93 x", ymd, "05-01-93", -1, {}, -1, "x"},
        // Words that are no date in any format stay the description; so does a counter after one.
        {"A.ZIP 13-45-93 [2] no date", mdy, "", -1, {}, -1, "13-45-93 [2] no date"},
        {"A.ZIP 02-29-97 no leap", mdy, "", -1, {}, -1, "02-29-97 no leap"},
        {"A.ZIP 01.05.93 dots", mdy, "", -1, {}, -1, "01.05.93 dots"},
        {"A.ZIP 01-05/93 mixed", mdy, "", -1, {}, -1, "01-05/93 mixed"},
        {"A.ZIP 1-5-993 x", mdy, "", -1, {}, -1, "1-5-993 x"},
        {"87TAXES.LBR 1987 tax templates", mdy, "", -1, {}, -1, "1987 tax templates"},
        {"LINUX.ZIP 2.6.32 kernel", mdy, "", -1, {}, -1, "2.6.32 kernel"},
        {"A.ZIP 12k [3] x", mdy, "", -1, {}, -1, "12k [3] x"},
        {"A.ZIP", mdy, "", -1, {}, -1, ""},
    };
    for (const Case& c : cases) {
        const EntryLine parts = split_entry_line(c.line, c.date_format);
        // The expected name is the line up to its first space or tab. A line with neither gives
        // npos, and substr then takes the whole line.
        EXPECT_EQ(parts.name,
                  std::string(c.line).substr(0, std::string(c.line).find_first_of(" \t")))
            << c.line;
        EXPECT_EQ(parts.words, c.words) << c.line;
        EXPECT_EQ(parts.size, c.size) << c.line;
        // The conversions to int make month and day print as numbers even if their type is as
        // small as a char.
        EXPECT_TRUE(parts.date == c.date) << c.line << ": " << parts.date.year << "-"
                                          << int(parts.date.month) << "-" << int(parts.date.day);
        EXPECT_EQ(parts.counter, c.counter) << c.line;
        EXPECT_EQ(parts.description, c.description) << c.line;
    }
}

TEST_F(Listing, AListingChangedSinceItWasReadIsAFatalEnd) {
    namespace fs = std::filesystem;
    const std::string before = crlf({"A.ZIP one", "B.ZIP two"});
    // The host's spelling of the path that scan_listing is given below as LISTS\LIST.BBS; the
    // changes act on the file directly through it.
    const std::string list = dir.path() + "/LISTS/LIST.BBS";
    // Contents alone cannot decide these cases. Rewriting the same bytes or changing the mode must
    // be noticed, and a replacement with equal bytes is still another file. Merely reading the
    // listing must not count as a change.
    struct Case {
        const char* what;
        std::function<void()> change;
        EndKind end;
    } cases[] = {
        {"unchanged", [] {}, EndKind::normal},
        {"read by another program", [&] { (void)dir.read("LISTS/LIST.BBS"); }, EndKind::normal},
        // Within the same clock tick too: the change time moves on every write.
        {"rewritten with the same bytes", [&] { dir.write("LISTS/LIST.BBS", before); },
         EndKind::fatal},
        {"grown", [&] { dir.write("LISTS/LIST.BBS", before + "C.ZIP three\r\n"); }, EndKind::fatal},
        {"truncated", [&] { ASSERT_EQ(truncate(list.c_str(), 3), 0); }, EndKind::fatal},
        {"deleted", [&] { ASSERT_EQ(unlink(list.c_str()), 0); }, EndKind::fatal},
        {"renamed over",
         [&] {
             // Written with the same bytes, so the new file's identity, not its text, is what the
             // check has to notice.
             dir.write("NEW.BBS", before);
             fs::rename(dir.path() + "/NEW.BBS", list);
         },
         EndKind::fatal},
        {"its mode changed", [&] { ASSERT_EQ(chmod(list.c_str(), 0600), 0); }, EndKind::fatal},
        {"its directory renamed away and another put in its place",
         [&] {
             // The file that was read still exists unchanged under OLD. The check must therefore
             // follow the path again, not just look at the file it first opened.
             fs::rename(dir.path() + "/LISTS", dir.path() + "/OLD");
             dir.write("LISTS/LIST.BBS", before);
         },
         EndKind::fatal},
    };
    for (const Case& c : cases) {
        // A rename onto a directory with files in it fails, so OLD must be gone before a case
        // moves LISTS there. Removing a path that does not exist is no error.
        fs::remove_all(dir.path() + "/OLD");
        dir.write("LISTS/LIST.BBS", before);
        travex::Listing listing;
        // The order matters: the scan records the state of the file, the change comes next, and
        // the check compares the two.
        scan_listing(run, "LISTS\\LIST.BBS", kMonthDayYear, listing);
        c.change();
        // A check that finds nothing wrong is reported by stop_of as EndKind::normal.
        EXPECT_EQ(testing::stop_of([&] { check_unchanged(run, listing); }).kind, c.end) << c.what;
    }
}

TEST_F(Listing, AFifoListingIsReadOnceAndTakenAsRead) {
    ASSERT_EQ(mkfifo("LIST.BBS", 0600), 0);
    const std::string bytes = crlf({"; header", "A.ZIP one", "+ more", "B.ZIP two", "C.ZIP 3"});
    // Opening a FIFO waits until its other end is opened too, so the writer has to be a second
    // process; a single one would block in its own open.
    const pid_t feeder = fork();
    if (feeder == 0) {
        const int fd = open("LIST.BBS", O_WRONLY);
        (void)!write(fd, bytes.data(), bytes.size());
        // Closing the last writing end is what gives the scan its end of file.
        close(fd);
        // Leaves the child without running destructors or exit handlers, so it neither removes the
        // parent's scratch directory nor goes on with the tests.
        _exit(0);
    }
    travex::Listing listing;
    scan_listing(run, "LIST.BBS", kMonthDayYear, listing);
    // Has to come after the scan: the child cannot finish until a reader has opened the FIFO, and
    // waiting first would block both.
    waitpid(feeder, nullptr, 0);
    // Stops here if the count is wrong, because the lines below index the entries directly.
    ASSERT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.entries[0].name, "A.ZIP");
    EXPECT_EQ(texts_of(listing.entries[0].lines), (std::vector<std::string>{"one", " more"}));
    // A lone number after the name, with no date or counter, is description text and not a size.
    EXPECT_EQ(listing.entries[2].lines[0].text(), "3");
    // The bytes are used up and the writer is gone, so the listing cannot be read again; the check
    // must accept it as it was read.
    EXPECT_EQ(testing::stop_of([&] { check_unchanged(run, listing); }).kind, EndKind::normal);
}

}  // namespace
}  // namespace travex
