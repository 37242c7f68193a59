#include "listing/listing.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/fixture.h"
#include "support/stops.h"
#include "text/channels.h"

namespace travex {
namespace {

using testing::crlf;
using testing::ScratchDir;

TEST(ClassifyLine, TellsEntriesFromCommentsContinuationsAndBlanks) {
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
    for (const Case& c : cases) EXPECT_EQ(first_description(c.line), c.description) << c.line;
}

TEST(ContinuationText, PlusLinesLoseTheirMarkerBarLinesStayWhole) {
    EXPECT_EQ(continuation_text("   + more"), " more");
    EXPECT_EQ(continuation_text("+"), "");
    EXPECT_EQ(continuation_text("  | needs a C++ compiler"), "  | needs a C++ compiler");
    EXPECT_EQ(continuation_text("|x"), "|x");
}

// The description lines of a row, read into storage that every call shares, as the rows of a run
// share theirs: a row must never show what an earlier, longer one left behind.
std::vector<Text> description_of(const Text& path, const NameTable& table, long slot) {
    static Description reused;
    read_description(path, table, slot, reused);
    return std::vector<Text>(reused.lines.begin(),
                             reused.lines.begin() + static_cast<std::ptrdiff_t>(reused.count));
}

class Listing : public ::testing::Test {
  protected:
    void TearDown() override { close_all(false); }

    // The names of a listing and the description lines of each of its rows, read as the run
    // reads them: `ahead` on helper threads, while the rows before are taken.
    std::vector<std::pair<std::string, std::vector<std::string>>> rows_of(const std::string& bytes,
                                                                          bool ahead = true) {
        dir.write("LIST.BBS", bytes);
        const Text listing = "LIST.BBS";
        NameTable table;
        scan_listing(listing, table);
        if (ahead) read_ahead(listing, table.offsets);
        std::vector<std::pair<std::string, std::vector<std::string>>> rows;
        for (long slot = 1; slot < table.count(); ++slot) {
            std::vector<Text> lines = description_of(listing, table, slot);
            rows.emplace_back(table.names[static_cast<std::size_t>(slot - 1)],
                              std::vector<std::string>(lines.begin(), lines.end()));
        }
        return rows;
    }

    ScratchDir dir;
};

using Rows = std::vector<std::pair<std::string, std::vector<std::string>>>;

TEST_F(Listing, EveryRowGetsItsOwnEntryAndContinuations) {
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
           {"12/15/2010 06:34 PM  11258 Bytes", "An upload processor's description", "second line",
            " marked", "third line", "\t| bar"}},
          {"NEXT.ZIP", {"next"}}}},
        {"indented lines after a blank or a comment, or first, are comments",
         crlf({"   before any entry", "A.ZIP a", "", "   orphan", "B.ZIP b", "; note",
               "\torphan too"}),
         {{"A.ZIP", {"a"}}, {"B.ZIP", {"b"}}}},
        {"box drawing comment",
         crlf({"\xc9\xcd\xbb", "\xba Title \xba", "Q.ZIP [9] \xb3 box \xb3"}),
         {{"Q.ZIP", {"\xb3 box \xb3"}}}},
        {"last line without a line end", "A.ZIP x\r\n+ y", {{"A.ZIP", {"x", " y"}}}},
        {"a next line longer than what is read ahead",
         crlf({"A.ZIP a", "B.ZIP " + std::string(2000, 'b')}),
         {{"A.ZIP", {"a"}}, {"B.ZIP", {std::string(2000, 'b')}}}},
        {"a last description longer than the largest read",
         crlf({"A.ZIP a", "Z.ZIP z", "+" + std::string(30000, 'x'), "+" + std::string(30000, 'y'),
               "+" + std::string(30000, 'z')}),
         {{"A.ZIP", {"a"}},
          {"Z.ZIP",
           {"z", std::string(30000, 'x'), std::string(30000, 'y'), std::string(30000, 'z')}}}},
    };
    // Rows read ahead read as rows read one by one, also when the reads are too short to hold a
    // line and every row goes on reading the file itself.
    struct Mode {
        const char* what;
        bool ahead;
        std::size_t read_limit;
    } modes[] = {{"one by one", false, 65536}, {"ahead", true, 65536}, {"ahead, short", true, 5}};
    for (const Mode& mode : modes) {
        set_read_limit(mode.read_limit);
        for (const Case& c : cases) {
            EXPECT_EQ(rows_of(c.listing, mode.ahead), c.rows) << c.what << ", " << mode.what;
        }
    }
    set_read_limit(65536);
}

TEST_F(Listing, RowsAreReadAheadAfterTheHeadTemplateWasRead) {
    cpu_set_t cpus;
    ASSERT_EQ(sched_getaffinity(0, sizeof cpus, &cpus), 0);
    if (CPU_COUNT(&cpus) < 2) GTEST_SKIP() << "one processor: no helpers";
    dir.write("LIST.BBS", crlf({"A.ZIP one", "B.ZIP two"}));
    dir.write("HEAD.HTM", "<html>\r\n");
    NameTable table;
    scan_listing("LIST.BBS", table);
    open_reader(kTemplateChannel, "HEAD.HTM", false).read_line();
    close_channel(kTemplateChannel);
    EXPECT_TRUE(read_ahead("LIST.BBS", table.offsets));
    EXPECT_EQ(description_of("LIST.BBS", table, 1), (std::vector<Text>{"one"}));
    EXPECT_EQ(description_of("LIST.BBS", table, 2), (std::vector<Text>{"two"}));
    EXPECT_FALSE(read_ahead("LIST.BBS", {})) << "no rows";
    EXPECT_FALSE(read_ahead("HEAD.HTM\\X", table.offsets)) << "no such file";
    ASSERT_EQ(mkfifo("SLOW.BBS", 0600), 0);
    EXPECT_FALSE(read_ahead("SLOW.BBS", table.offsets)) << "a FIFO cannot be read ahead";
}

TEST_F(Listing, RowsTakenOutOfTurnOrOverAgainAreReadThemselves) {
    dir.write("LIST.BBS", crlf({"A.ZIP one", "+ more", "B.ZIP two", "C.ZIP three"}));
    NameTable table;
    scan_listing("LIST.BBS", table);
    read_ahead("LIST.BBS", table.offsets);
    EXPECT_EQ(description_of("LIST.BBS", table, 2), (std::vector<Text>{"two"}));
    EXPECT_EQ(description_of("LIST.BBS", table, 1), (std::vector<Text>{"one", " more"}));
    EXPECT_EQ(description_of("LIST.BBS", table, 3), (std::vector<Text>{"three"}));
    read_ahead("LIST.BBS", table.offsets);
    EXPECT_EQ(description_of("LIST.BBS", table, 1), (std::vector<Text>{"one", " more"}));
    EXPECT_EQ(description_of("LIST.BBS", table, 1), (std::vector<Text>{"one", " more"}));
    EXPECT_EQ(description_of("LIST.BBS", table, 2), (std::vector<Text>{"two"}));
}

TEST_F(Listing, AWriterThatLocksTheListingAfterTheScanStopsTheFirstRowItHolds) {
    dir.write("LIST.BBS", crlf({"A.ZIP one", "B.ZIP two"}));
    for (const bool ahead : {false, true}) {
        NameTable table;
        scan_listing("LIST.BBS", table);
        const int holder = testing::hold_write_lock(dir.path() + "/LIST.BBS");
        if (ahead) read_ahead("LIST.BBS", table.offsets);
        EXPECT_EQ(testing::error_of([&] { description_of("LIST.BBS", table, 1); }),
                  kPermissionDenied)
            << ahead;
        testing::release_lock(holder);
        close_all(false);
        EXPECT_EQ(description_of("LIST.BBS", table, 1), (std::vector<Text>{"one"})) << ahead;
        close_all(false);
    }
}

TEST_F(Listing, ManyEntriesAreAllKept) {
    std::string listing;
    for (int i = 0; i < 2500; ++i) listing += "F" + std::to_string(i) + ".ZIP [1] file\r\n";
    const Rows rows = rows_of(listing);
    ASSERT_EQ(rows.size(), 2500u);
    EXPECT_EQ(rows[2499].first, "F2499.ZIP");
}

TEST_F(Listing, AListingChangedSinceTheScanIsAFatalError) {
    dir.write("LIST.BBS", crlf({"A.ZIP one", "B.ZIP two", "C.ZIP three"}));
    NameTable table;
    scan_listing("LIST.BBS", table);
    ASSERT_EQ(table.count(), 4);
    auto end_of = [&](long slot) {
        try {
            description_of("LIST.BBS", table, slot);
        } catch (const RunStop& stop) {
            close_all(false);
            return stop.kind;
        }
        return EndKind::normal;
    };
    dir.write("LIST.BBS", crlf({"A.ZIP one", "X.ZIP two", "C.ZIP three"}));
    EXPECT_EQ(end_of(1), EndKind::normal);
    EXPECT_EQ(end_of(2), EndKind::fatal) << "another name at the line";
    dir.write("LIST.BBS", crlf({"A.ZIP one"}));
    EXPECT_EQ(end_of(3), EndKind::fatal) << "the listing got shorter";
    dir.write("LIST.BBS", "");
    EXPECT_EQ(end_of(1), EndKind::fatal) << "the listing got empty";
}

TEST_F(Listing, AListingThatCannotSeekIsCountedFromTheTop) {
    ASSERT_EQ(mkfifo("LIST.BBS", 0600), 0);
    const std::string bytes = crlf({"; header", "A.ZIP one", "+ more", "B.ZIP two", "C.ZIP 3"});
    // The reader tells the feeder when it has closed the listing, and waits until the feeder has
    // closed its end too: a reader that opened the FIFO while the last writer still held it would
    // meet the end of the data at once.
    int done[2], fed[2];
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(fed), 0);
    const pid_t feeder = fork();
    if (feeder == 0) {
        signal(SIGPIPE, SIG_IGN);
        for (int i = 0; i < 4; ++i) {
            const int fd = open("LIST.BBS", O_WRONLY);
            (void)!write(fd, bytes.data(), bytes.size());
            close(fd);
            (void)!write(fed[1], "f", 1);
            char byte;
            (void)!read(done[0], &byte, 1);
        }
        _exit(0);
    }
    auto closed = [&] {
        char byte;
        (void)!read(fed[0], &byte, 1);
        (void)!write(done[1], "x", 1);
    };
    NameTable table;
    scan_listing("LIST.BBS", table);
    closed();
    ASSERT_EQ(table.count(), 4);
    EXPECT_EQ(description_of("LIST.BBS", table, 1), (std::vector<Text>{"one", " more"}));
    closed();
    EXPECT_EQ(description_of("LIST.BBS", table, 2), (std::vector<Text>{"two"}));
    closed();
    EXPECT_EQ(description_of("LIST.BBS", table, 3), (std::vector<Text>{"3"}));
    closed();
    waitpid(feeder, nullptr, 0);
    for (const int fd : {done[0], done[1], fed[0], fed[1]}) close(fd);
}

}  // namespace
}  // namespace travex
