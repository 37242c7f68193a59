// What a board's archives hold, as the run publishes it: each archive's row links its entry on
// the area's contents page; a FILE_ID.DIZ fills an empty description and never one the listing
// gives; a broken archive is "contents unreadable", named on standard error, and the run
// succeeds; hostile member names stay text; an unchanged second run opens no archive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "support/archives.h"
#include "support/fixture.h"

namespace travex {
namespace {

using testing::ArchivedFile;
using testing::area_record;
using testing::RunResult;
using testing::ScratchDir;

// Builds a small board in a scratch directory, runs travex over it and checks the pages, standard
// error and, in the second test, which files the process opened. Board writes its files once, in
// its constructor, and run() works on that same directory each time it is called, so what one run
// leaves in site/ is what the next starts from. row_of cuts one row out of a page, so that text in
// a neighbouring row cannot satisfy a check. The two constants are the MS-DOS packed date and time
// given to the archives' members, 1995-07-01 09:00.
constexpr std::uint16_t kDate = (1995 - 1980) << 9 | 7 << 5 | 1, kTime = 9 << 11;

struct Board {
    Board() {
        dir.write("PB/FILECFG.PRO", area_record("Tools", "C:\\L\\1.BBS", "C:\\F\\1"));
        dir.write("L/1.BBS", testing::crlf({"DIZ.ZIP", "OWN.ZIP Its own words", "BROKEN.ZIP Broken",
                                            "EVIL.ZIP Hostile names", "PLAIN.TXT Just text"}));
        const ArchivedFile diz{"FILE_ID.DIZ", "Disk tool v1.2\r\n\r\nFast & small\r\n"};
        dir.write("F/1/DIZ.ZIP", testing::zip_of({diz, {"TOOL.EXE", "MZ.."}}, kDate, kTime));
        dir.write("F/1/OWN.ZIP", testing::zip_of({diz}, kDate, kTime));
        dir.write("F/1/BROKEN.ZIP", "PK\3\4 and nothing a zip would hold");
        dir.write("F/1/EVIL.ZIP",
                  testing::zip_of({{"<script>alert(1)</script>", "x"}, {"../../etc/passwd", "y"}},
                                  kDate, kTime));
        dir.write("F/1/PLAIN.TXT", "text");
        dir.write("site/.keep", "");
    }
    RunResult run(const std::vector<std::string>& more = {}, const testing::Launch& how = {}) {
        std::vector<std::string> args = {"-I", "site/index.html"};
        args.insert(args.end(), more.begin(), more.end());
        testing::Environment env = testing::board_env(dir.path());
        env["ASAN_OPTIONS"] = "detect_leaks=0";  // LeakSanitizer cannot work in a traced process
        return testing::run_travex(dir.path(), args, env, how);
    }
    // A run traced: how many times it opened each of the area's files, by name.
    std::map<std::string, int> opens() {
        const std::string log = dir.path() + "/opens.txt";
        testing::Launch traced;
        traced.wrapper = {"/usr/bin/strace", "-f", "-o", log, "-e", "trace=openat"};
        EXPECT_EQ(run({}, traced).status, 0);
        const std::string calls = dir.read("opens.txt");
        std::map<std::string, int> count;
        for (const char* file : kFiles) {
            const std::string call = "\"" + std::string(file) + "\", O_RDONLY";
            for (std::size_t at = calls.find(call); at != std::string::npos;
                 at = calls.find(call, at + 1)) {
                ++count[file];
            }
        }
        return count;
    }
    static constexpr const char* kFiles[] = {"DIZ.ZIP", "OWN.ZIP", "BROKEN.ZIP", "EVIL.ZIP",
                                             "PLAIN.TXT"};
    ScratchDir dir;
};

// The row of `name` on a page, from its start tag to its end.
std::string row_of(const std::string& page, const std::string& name) {
    // The quote that closes the id is part of the search, so a name that only begins the same does
    // not match. A page without the row gives an empty string, in which no text is found.
    const std::size_t at = page.find("<tr id=\"file-" + name + "\"");
    return at == std::string::npos ? "" : page.substr(at, page.find("</tr>", at) - at);
}

TEST(Archives, RowsLinkTheirContentsAndADescriptionFillsOnlyAnEmptyOne) {
    Board board;
    const RunResult first = board.run();
    ASSERT_EQ(first.status, 0) << first.errors;
    const std::string area = board.dir.read("site/area1.htm");
    const std::string contents = board.dir.read("site/area1-contents.htm");
    EXPECT_NE(
        row_of(area, "DIZ.ZIP")
            .find("<a class=\"c\" href=\"area1-contents.htm#file-DIZ.ZIP\">contents, 2 files</a>"),
        std::string::npos)
        << row_of(area, "DIZ.ZIP");
    EXPECT_NE(contents.find("<h2 id=\"file-DIZ.ZIP\">DIZ.ZIP</h2>"), std::string::npos);
    EXPECT_NE(row_of(area, "DIZ.ZIP").find("Disk tool v1.2\r\n\r\nFast &amp; small"),
              std::string::npos);
    EXPECT_NE(row_of(area, "OWN.ZIP").find("Its own words"), std::string::npos);
    EXPECT_EQ(row_of(area, "OWN.ZIP").find("Disk tool"), std::string::npos);
    // The same FILE_ID.DIZ comes out with bare line feeds here and with CRLF in the area's row
    // above.
    EXPECT_NE(contents.find("<pre class=\"diz\">Disk tool v1.2\n\nFast &amp; small\n</pre>"),
              std::string::npos)
        << "the contents page shows every archive's description";
    EXPECT_NE(board.dir.read("site/area1.json")
                  .find("[\"Disk tool v1.2\", \"\", \"Fast \\u0026 small\"]"),
              std::string::npos)
        << board.dir.read("site/area1.json");
    // Which of the search- files holds a word is not fixed here, so one hit in any of them is
    // enough. The index has the word in lower case, "disk" for the "Disk" of the FILE_ID.DIZ.
    bool searchable = false;  // the description's words are in the search's index
    for (const std::string& leaf : board.dir.list("site")) {
        if (leaf.starts_with("search-")) {
            searchable =
                searchable || board.dir.read("site/" + leaf).find("\"disk\"") != std::string::npos;
        }
    }
    EXPECT_TRUE(searchable);
    EXPECT_NE(row_of(area, "BROKEN.ZIP").find("contents unreadable"), std::string::npos);
    EXPECT_NE(first.errors.find("travex: BROKEN.ZIP (" + board.dir.path() +
                                "/F/1/BROKEN.ZIP): contents unreadable: "),
              std::string::npos)
        << first.errors;
    EXPECT_EQ(row_of(area, "PLAIN.TXT").find("contents"), std::string::npos);
    EXPECT_EQ(contents.find("PLAIN.TXT"), std::string::npos);
    // Hostile names are text: no element, no link.
    EXPECT_NE(contents.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(contents.find("<script>alert"), std::string::npos);
    EXPECT_NE(contents.find("<td class=\"m\">../../etc/passwd</td>"), std::string::npos);
    EXPECT_EQ(contents.find("href=\"../"), std::string::npos);

    const RunResult quiet = board.run({"-q"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.errors, "") << "-q drops the warning";
}

// A description cut at 45 characters ends in "…" wherever the board shows it, and the counts
// say files and folders.
TEST(Archives, ACutDescriptionEndsInAnEllipsisEverywhereItShows) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", area_record("Tools", "C:\\L\\1.BBS", "C:\\F\\1"));
    dir.write("L/1.BBS", "CUT.ZIP\r\nSDI.ZIP\r\n");
    const std::string line(50, 'w');
    dir.write(
        "F/1/CUT.ZIP",
        testing::zip_of(
            {{"FILE_ID.DIZ", line + "\r\n"}, {"DOC/", ""}, {"DOC/A.TXT", "a"}, {"B.TXT", "b"}},
            kDate, kTime));
    dir.write("F/1/SDI.ZIP", testing::zip_of({{"desc.sdi", "Said by the SDI\r\n"}}, kDate, kTime));
    dir.write("site/.keep", "");
    const RunResult result =
        testing::run_travex(dir.path(), {"-I", "site/index.html"}, testing::board_env(dir.path()));
    ASSERT_EQ(result.status, 0) << result.errors;
    const std::string cut = std::string(44, 'w') + "\u2026";
    for (const char* file : {"site/area1.htm", "site/area1-contents.htm", "site/new.htm",
                             "site/all.htm", "site/new.xml", "site/area1.xml"}) {
        EXPECT_NE(dir.read(file).find(cut), std::string::npos) << file;
    }
    const std::string area = dir.read("site/area1.htm");
    EXPECT_NE(row_of(area, "CUT.ZIP").find(">contents, 3 files, 1 folder</a>"), std::string::npos)
        << row_of(area, "CUT.ZIP");
    EXPECT_NE(row_of(area, "SDI.ZIP").find("Said by the SDI"), std::string::npos);
    EXPECT_NE(row_of(area, "SDI.ZIP").find(">contents, 1 file</a>"), std::string::npos);
}

// A DIZ in colour shows its colours on the area page and the contents page, as the board's
// screen did; its data, feeds, lists and search have its text alone.
TEST(Archives, ADizInColourIsInColourOnlyOnTheScreensOfItsPages) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", area_record("Tools", "C:\\L\\1.BBS", "C:\\F\\1"));
    dir.write("L/1.BBS", "ANSI.ZIP\r\n");
    dir.write("F/1/ANSI.ZIP",
              testing::zip_of({{"FILE_ID.DIZ", "\x1B[1;33mYellow\x1B[0m text\x1B[2J\r\n"}}, kDate,
                              kTime));
    dir.write("site/.keep", "");
    const RunResult result =
        testing::run_travex(dir.path(), {"-I", "site/index.html"}, testing::board_env(dir.path()));
    ASSERT_EQ(result.status, 0) << result.errors;
    const std::string screen =
        "<span class=\"screen\"><span class=\"f11\">Yellow</span> text</span>";
    EXPECT_NE(row_of(dir.read("site/area1.htm"), "ANSI.ZIP").find(screen), std::string::npos)
        << row_of(dir.read("site/area1.htm"), "ANSI.ZIP");
    EXPECT_NE(dir.read("site/area1-contents.htm").find("<pre class=\"diz\">" + screen),
              std::string::npos);
    std::string search;
    for (const std::string& leaf : dir.list("site")) {
        if (leaf.starts_with("search-")) search += dir.read("site/" + leaf);
    }
    for (const std::string& text : {dir.read("site/area1.json"), dir.read("site/new.xml"),
                                    dir.read("site/all.htm"), dir.read("site/new.htm"), search}) {
        EXPECT_NE(text.find("Yellow text"), std::string::npos) << text.substr(0, 300);
        EXPECT_EQ(text.find("33m"), std::string::npos);
        EXPECT_EQ(text.find("\\u001b"), std::string::npos);
    }
    EXPECT_NE(search.find("\"yellow\""), std::string::npos) << "its words are searched";
}

TEST(Archives, AnUnchangedRunOpensNoArchiveAndAChangedOneIsReadAgain) {
    Board board;
    ASSERT_EQ(board.run().status, 0);
    const auto opened = [&board] {
        const std::map<std::string, int> opens = board.opens();
        std::string names;
        for (const char* file : Board::kFiles) {
            if (opens.contains(file)) names += names.empty() ? file : std::string(" ") + file;
        }
        return names.empty() ? "-" : names;
    };
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    const std::string before = board.dir.read("site/area1-contents.htm");
    EXPECT_EQ(opened(), "-");
    EXPECT_EQ(board.dir.read("site/area1-contents.htm"), before);
    board.dir.write("F/1/OWN.ZIP",
                    testing::zip_of({{"FILE_ID.DIZ", "New"}, {"MORE.TXT", "more"}}, kDate, kTime));
    EXPECT_EQ(opened(), "OWN.ZIP");
    EXPECT_NE(row_of(board.dir.read("site/area1.htm"), "OWN.ZIP").find("contents, 2 files"),
              std::string::npos);
    EXPECT_NE(board.dir.read("site/area1-contents.htm").find("MORE.TXT"), std::string::npos);
    EXPECT_NE(board.dir.read("site/area1-contents.htm").find("TOOL.EXE"), std::string::npos)
        << "an archive that did not change lists its members as the store kept them";
    // An area whose archives are gone has no contents page.
    for (const char* file : {"DIZ.ZIP", "OWN.ZIP", "BROKEN.ZIP", "EVIL.ZIP"}) {
        board.dir.write(std::string("F/1/") + file, "no archive now");
    }
    ASSERT_EQ(board.run().status, 0);
    EXPECT_FALSE(board.dir.exists("site/area1-contents.htm"));
    EXPECT_EQ(board.dir.read("site/area1.htm").find("contents"), std::string::npos);
}

// A first run opens each download file once, for its digest and its contents alike; a file
// written again in place, of the same size and with its time set back, is read again, as its
// change time tells.
TEST(Archives, EachFileIsOpenedOnceAndAFileRewrittenInPlaceIsReadAgain) {
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    Board board;
    EXPECT_EQ(
        board.opens(),
        (std::map<std::string, int>{
            {"BROKEN.ZIP", 1}, {"DIZ.ZIP", 1}, {"EVIL.ZIP", 1}, {"OWN.ZIP", 1}, {"PLAIN.TXT", 1}}));
    const std::string path = board.dir.path() + "/F/1/OWN.ZIP";
    struct stat was {};
    ASSERT_EQ(stat(path.c_str(), &was), 0);
    std::string bytes = board.dir.read("F/1/OWN.ZIP");
    bytes.back() ^= 1;  // in the end record's comment length: the same size, other bytes
    board.dir.write("F/1/OWN.ZIP", bytes);
    const timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(board.opens(), (std::map<std::string, int>{{"OWN.ZIP", 1}}));
}

// Two areas that share one download directory, as a board's uploads and its CD of them may:
// each file both list is still read once.
TEST(Archives, AreasThatShareADirectoryReadEachFileOnce) {
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    Board board;
    board.dir.write("PB/FILECFG.PRO", area_record("Tools", "C:\\L\\1.BBS", "C:\\F\\1") +
                                          area_record("Again", "C:\\L\\2.BBS", "C:\\F\\1"));
    board.dir.write("L/2.BBS", testing::crlf({"OWN.ZIP Listed twice", "PLAIN.TXT Listed twice"}));
    EXPECT_EQ(
        board.opens(),
        (std::map<std::string, int>{
            {"BROKEN.ZIP", 1}, {"DIZ.ZIP", 1}, {"EVIL.ZIP", 1}, {"OWN.ZIP", 1}, {"PLAIN.TXT", 1}}));
    const std::string first = board.dir.read("site/area1.sha256"),
                      second = board.dir.read("site/area2.sha256");
    const std::string own = first.substr(first.find("OWN.ZIP") - 66, 64);
    EXPECT_EQ(second.substr(0, 64), own) << "the second area has the digest the first read";
    EXPECT_NE(board.dir.read("site/area2-contents.htm").find("FILE_ID.DIZ"), std::string::npos);
}

}  // namespace
}  // namespace travex
