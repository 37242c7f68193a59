// The board page through whole runs: what a visitor without an account may see, areas that have
// no listing yet, the words after a name read in the area's date format, links under a download
// directory of any name, the templates' placeholders, and the options that choose all this.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "support/fixture.h"

namespace travex {
namespace {

using testing::crlf;
using testing::RunResult;
using testing::ScratchDir;

// Holds the fields of one FILECFG.PRO record that these tests vary. The tables below fill it by
// position, so the order of the members matters: {"Adults", "C:\\L\\4.BBS", "", 0, 0, 18} gives
// level 0, flags 0 and age 18. A member left out stays zero, which puts no limit on who may see
// the area.
struct Record {
    std::string name, listing, files;
    unsigned level = 0;
    std::uint32_t flags = 0;
    unsigned char age = 0;
    unsigned char date_format = 0;
    std::uint32_t excluded = 0;
};

// Writes the 32 bits low byte first by shifting out 8 bits a turn; 0x80000000 becomes 00 00 00 80,
// so flag A lands in the byte at + 3. The string is written in place and never grown, so it must
// already reach past that byte.
void put_flags(std::string& bytes, std::size_t at, std::uint32_t flags) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(flags >> (8 * i));
}

// A FILECFG.PRO record: name at 0, listing at 80, download directory at 160, access level at 240
// (16 bits, little-endian), the access flags at 242 (32 bits, little-endian, flag A the highest),
// minimum age at 258, excluded flags at 259, date format at 263.
std::string record(const Record& r) {
    // Starting from 266 zero bytes ends each text with a NUL and leaves bytes that are not set as
    // zero. Each replace swaps as many bytes as it puts in, so the length and the later offsets
    // hold. A text must stay below 80 bytes to keep its NUL and not run into the next field.
    std::string bytes(266, '\0');
    bytes.replace(0, r.name.size(), r.name);
    bytes.replace(80, r.listing.size(), r.listing);
    bytes.replace(160, r.files.size(), r.files);
    // The level is split over two bytes: 100 becomes 64 00 in hex, and 65535 would fill both with
    // FF.
    bytes[240] = static_cast<char>(r.level & 0xFF);
    bytes[241] = static_cast<char>(r.level >> 8);
    put_flags(bytes, 242, r.flags);
    bytes[258] = static_cast<char>(r.age);
    put_flags(bytes, 259, r.excluded);
    bytes[263] = static_cast<char>(r.date_format);
    return bytes;
}

// Joins the records without a header or separator, so an area's number is its place in the list
// counted from 1, and record n starts at byte (n - 1) * 266.
std::string filecfg(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& r : records) bytes += record(r);
    return bytes;
}

// Runs the program with its clock pinned to 1700000000, which is 2023-11-14 22:13:20 UTC, so that
// times and "last 30 days" in the expected pages don't depend on the day the tests run.
RunResult run(const ScratchDir& dir, const std::vector<std::string>& args) {
    testing::Environment env = testing::board_env(dir.path());
    env["SOURCE_DATE_EPOCH"] = "1700000000";
    return testing::run_travex(dir.path(), args, env);
}

// Each of areas 2 to 4 is closed to the visitor for one reason alone, a level, a flag or an age,
// so each rule is seen working by itself. There is no CONFIG.PRO here, so the visitor has level 0
// and no flags.
TEST(BoardPage, OnlyWhatAVisitorMaySeeIsPublished) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"Public", "C:\\L\\1.BBS", ""},
                                         {"Members", "C:\\L\\2.BBS", "", 100},
                                         {"Flagged", "C:\\L\\3.BBS", "", 0, 0x04},
                                         {"Adults", "C:\\L\\4.BBS", "", 0, 0, 18}}));
    // Each area's one file carries the area's number, so a file name found on a page tells which
    // area it came from.
    for (const char* n : {"1", "2", "3", "4"}) {
        dir.write(std::string("L/") + n + ".BBS", "F" + std::string(n) + ".ZIP 01-02-93 a\r\n");
    }
    // These two plant what the removal must tell apart. area2.htm has the name the run would give
    // area 2's page, so it goes; AREA3.HTM differs in case, so it must stay although area 3 is
    // hidden too. The test relies on a file system that keeps the two spellings apart.
    dir.write("site/area2.htm", "an earlier run's page");
    dir.write("site/AREA3.HTM", "not the run's");
    const RunResult result = run(dir, {"-I", "site/index.html"});
    EXPECT_EQ(result.status, 0) << result.errors;
    // The flags print as 32 places, highest bit first: A to Z, then digits. 0x04 is bit 2, which
    // is place 29 counted from 0; the letters take 0 to 25 and the digit 1 is at 26, so it shows
    // as 4.
    EXPECT_NE(result.console.find("Skipping area 2: access level 100 (-S 100 publishes it).\r\n"
                                  "Skipping area 3: it requires flags "
                                  "-----------------------------4--, which the visitor lacks.\r\n"
                                  "Skipping area 4: minimum age 18.\r\n"
                                  "Writing index...done.\r\n"),
              std::string::npos)
        << result.console;
    // The $ anchors the summary at the end of the output. The page count and the seconds are left
    // open, but "1 removed" is exact: area2.htm went and nothing else did.
    EXPECT_TRUE(
        std::regex_search(result.console, std::regex("Writing all files...done.\r\n"
                                                     "Removing site/area2.htm...done.\r\n"
                                                     "Board: 1 area published, 3 skipped, 0 "
                                                     "failed; 1 file; [0-9]+ pages replaced, 1 "
                                                     "removed; [0-9.]+ s\r\n$")))
        << "a hidden area's page goes once the new index is in place\n"
        << result.console;
    // The whole list is compared, so a page too many fails the test as surely as one missing.
    EXPECT_EQ(dir.pages("site"),
              (std::vector<std::string>{".travex", "AREA3.HTM", "all.htm", "area1.htm",
                                        "area1.json", "area1.xml", "index.html", "index.json",
                                        "new.htm", "new.xml", "search-*.js", "search.htm"}));
    const std::string index = dir.read("site/index.html");
    EXPECT_NE(index.find("area1.htm"), std::string::npos);
    // The area's name must not leak either, not just its files.
    EXPECT_EQ(index.find("Members"), std::string::npos);
    // No file of an area a visitor may not see is on any page.
    for (const char* page : {"site/all.htm", "site/new.htm", "site/index.html"}) {
        for (const char* hidden : {"F2.ZIP", "F3.ZIP", "F4.ZIP"}) {
            EXPECT_EQ(dir.read(page).find(hidden), std::string::npos) << page << " " << hidden;
        }
    }
    // Without this check the searches above would also pass on an empty page.
    EXPECT_NE(dir.read("site/all.htm").find("F1.ZIP"), std::string::npos);

    // Level 100 opens area 2 only. Area 3 asks for a flag, which no level stands in for, so it
    // stays off the site.
    const RunResult members = run(dir, {"-I", "site/index.html", "-S", "100"});
    EXPECT_EQ(members.status, 0);
    EXPECT_TRUE(dir.exists("site/area2.htm")) << "-S 100 publishes a level-100 area";
    EXPECT_FALSE(dir.exists("site/area3.htm"));

    // One area on its own follows the same rules when -L asks for the board page. The highest
    // level, 65535, still does not get past a minimum age, while -A 2 without -L ignores the level
    // altogether.
    struct Single {
        std::vector<std::string> args;
        int status;
        const char* errors;
    } singles[] = {
        {{"-A", "2", "-L", "-D", "P.HTM"},
         70,
         "travex: area 2 is not for visitors without an account: access level 100 (-S 100 "
         "publishes it)\n"},
        {{"-A", "4", "-L", "-D", "P.HTM", "-S", "65535"},
         70,
         "travex: area 4 is not for visitors without an account: minimum age 18\n"},
        {{"-A", "2", "-L", "-S", "100", "-D", "P.HTM"}, 0, ""},
        {{"-A", "2", "-D", "P.HTM"}, 0, ""},  // the classic page knows no visitor
    };
    for (const Single& c : singles) {
        // The old content is put back before each round, so a refused run can be seen to have left
        // the page alone even after a round that wrote it.
        dir.write("P.HTM", "old");
        const RunResult single = run(dir, c.args);
        EXPECT_EQ(single.status, c.status) << c.args[1];
        EXPECT_EQ(single.errors, c.errors) << c.args[1];
        if (c.status != 0) {
            EXPECT_EQ(dir.read("P.HTM"), "old") << "no page is written";
        }
    }
}

// CONFIG.PRO: the sysop's name at 81 and the board's at 1354 (36 bytes, NUL-terminated), the new
// caller's level at 422 (16 bits) and flags at 426 (32 bits), all little-endian; 2,000 bytes.
std::string config_pro(unsigned level, std::uint32_t flags, const std::string& board) {
    // As in record(), the replaces keep the length, so the offsets stay true. The board's name
    // must be shorter than 36 bytes to keep its NUL; its field ends at 1354 + 36 = 1390, well
    // inside the 2,000 bytes.
    std::string bytes(2000, '\0');
    bytes.replace(81, 5, "Sysop");
    bytes[422] = static_cast<char>(level & 0xFF);
    bytes[423] = static_cast<char>(level >> 8);
    put_flags(bytes, 426, flags);
    bytes.replace(1354, board.size(), board);
    return bytes;
}

// The visitor is a new caller of the board: CONFIG.PRO's new-user level, unless -S gives one,
// and its new-user flags, which an area may require or exclude. Without the file, or with one too
// short to hold them, the visitor is level 0 (or -S) without flags. An area without a name is no
// area at all.
TEST(BoardPage, TheVisitorIsANewCallerAsConfigProHasHim) {
    ScratchDir dir;
    // Flag A is the highest bit and flag B the one below it, so they print in the first and second
    // of the 32 places.
    constexpr std::uint32_t kA = 0x80000000, kB = 0x40000000;
    // Each area tests one property of the caller: 1 a level he may have, 2 a flag he may have, 3 a
    // flag he never has, 4 a flag that shuts him out, 5 a level only -S reaches. Area 6 has only
    // blanks for a name, which counts as no name.
    dir.write("PB/FILECFG.PRO", filecfg({{"Public", "C:\\L\\1.BBS", "", 10},
                                         {"Flag A", "C:\\L\\2.BBS", "", 0, kA},
                                         {"Flag B", "C:\\L\\3.BBS", "", 0, kB},
                                         {"Not for A", "C:\\L\\4.BBS", "", 0, 0, 0, 0, kA},
                                         {"Members", "C:\\L\\5.BBS", "", 100},
                                         {"  ", "C:\\L\\6.BBS", ""}}));
    for (const char* n : {"1", "2", "3", "4", "5", "6"}) {
        dir.write(std::string("L/") + n + ".BBS", "F" + std::string(n) + ".ZIP a\r\n");
    }
    const std::string none = "--------------------------------";
    // One caller and what he gets: the CONFIG.PRO on disk, the extra options, the text after
    // "Visitor: " that shows where level and flags came from, and the numbers of the areas that
    // must be published.
    struct Case {
        std::string config;  // empty for none
        std::vector<std::string> options;
        const char* visitor;
        std::vector<int> published;
    };
    // The blanks around the name and the characters <, & and > are there on purpose: the pages
    // checked further down must show the name trimmed and escaped.
    const std::string level_10_a = config_pro(10, kA, "  The <&> BBS  ");
    // With level 10 and flag A, area 1 passes on its level and area 2 on its flag; area 3 wants B,
    // area 4 excludes A and area 5 wants 100, which leaves 1 and 2. -S replaces the level and
    // leaves the flags, so -S 0 loses area 1 and keeps area 2.
    const Case cases[] = {
        {"", {}, "level 0, flags -------------------------------- (no CONFIG.PRO)", {4}},
        {"", {"-S", "10"}, "level 10, flags -------------------------------- (-S)", {1, 4}},
        {level_10_a, {}, "level 10, flags A------------------------------- (CONFIG.PRO)", {1, 2}},
        {level_10_a,
         {"-S", "100"},
         "level 100, flags A------------------------------- (-S and CONFIG.PRO)",
         {1, 2, 5}},
        {level_10_a,
         {"-S", "0"},
         "level 0, flags A------------------------------- "
         "(-S and CONFIG.PRO)",
         {2}},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Each case gets a site directory of its own, so a page found there was made by that case
        // and not left by an earlier one. site1, made without CONFIG.PRO, holds area 4's page and
        // is used again below.
        const std::string site = "site" + std::to_string(++round);
        // Taking the file away keeps a case without one independent of the cases before it. When
        // there is none to remove, the call fails and its result is not looked at.
        if (c.config.empty()) {
            std::remove((dir.path() + "/PB/CONFIG.PRO").c_str());
        } else {
            dir.write("PB/CONFIG.PRO", c.config);
        }
        // The web root must exist before the run, and writing a file into it makes it.
        dir.write(site + "/.keep", "");
        std::vector<std::string> args = {"-I", site + "/index.html"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult result = run(dir, args);
        EXPECT_EQ(result.status, 0) << round << result.errors;
        EXPECT_EQ(result.errors, "") << round;
        EXPECT_NE(result.console.find(
                      "Reading FILECFG.PRO...done.\r\nVisitor: " + std::string(c.visitor) + "\r\n"),
                  std::string::npos)
            << round << result.console;
        // Checked both ways for all six areas: a published one has its page and its file in
        // all.htm, the others have neither. Area 6 is in no case's list, so it must be absent each
        // time.
        for (int area = 1; area <= 6; ++area) {
            const bool listed =
                std::find(c.published.begin(), c.published.end(), area) != c.published.end();
            EXPECT_EQ(dir.exists(site + "/area" + std::to_string(area) + ".htm"), listed)
                << round << " area " << area;
            EXPECT_EQ(dir.read(site + "/all.htm").find("F" + std::to_string(area) + ".ZIP") !=
                          std::string::npos,
                      listed)
                << round << " area " << area;
        }
        EXPECT_EQ(result.console.find("Skipping area 6"), std::string::npos)
            << "an area without a name is passed over as an unset record";
    }
    // CONFIG.PRO is still the one of the last case, level 10 with flag A. The first case had
    // published area 4 in this site for a caller without flags; now that the caller has flag A the
    // area is closed to him and its page must go.
    const RunResult flagged = run(dir, {"-I", "site1/index.html"});
    EXPECT_NE(
        flagged.console.find("Skipping area 3: it requires flags -B------------------------------, "
                             "which the visitor lacks.\r\n"
                             "Skipping area 4: it excludes flags A-------------------------------, "
                             "which the visitor has.\r\n"),
        std::string::npos)
        << flagged.console;
    EXPECT_FALSE(dir.exists("site1/area4.htm")) << "the page an earlier run made for area 4 goes";

    // The board's name, escaped, titles the index and leads every page's navigation.
    const std::string index = dir.read("site1/index.html");
    EXPECT_NE(index.find("<title>The &lt;&amp;&gt; BBS</title>"), std::string::npos) << index;
    EXPECT_NE(index.find("<h1>The &lt;&amp;&gt; BBS</h1>"), std::string::npos);
    const std::string area = dir.read("site1/area1.htm");
    EXPECT_NE(area.find("<title>Public | The &lt;&amp;&gt; BBS</title>"), std::string::npos)
        << area;
    EXPECT_NE(area.find("<nav><a href=\"index.html\">The &lt;&amp;&gt; BBS</a>"),
              std::string::npos);
    // A name of blanks only falls back to the built-in title on the index and drops the " | " part
    // from an area's title. The listing of area 1 has not changed since, so its page is made again
    // only because the board's name is shown on it.
    dir.write("PB/CONFIG.PRO", config_pro(10, kA, "   "));
    EXPECT_EQ(run(dir, {"-I", "site1/index.html"}).status, 0);
    EXPECT_NE(dir.read("site1/index.html").find("<title>File areas</title>"), std::string::npos)
        << "a blank name is none";
    EXPECT_NE(dir.read("site1/area1.htm").find("<title>Public</title>"), std::string::npos)
        << "and an area page that shows it is rendered again";

    // The board holding CONFIG.PRO locked while it writes it changes nothing of the visitor.
    dir.write("PB/CONFIG.PRO", level_10_a);
    // The lock is held over the whole run and let go before the checks. The visitor must come out
    // as level 10 with flag A, from CONFIG.PRO, just as without the lock; a fallback to level 0
    // would hide areas 1 and 2.
    const int holder = testing::hold_write_lock(dir.path() + "/PB/CONFIG.PRO");
    const RunResult locked = run(dir, {"-I", "site1/index.html"});
    testing::release_lock(holder);
    EXPECT_EQ(locked.errors, "");
    EXPECT_NE(locked.console.find("Visitor: level 10, flags A------------------------------- "
                                  "(CONFIG.PRO)\r\n"),
              std::string::npos)
        << locked.console;

    // One area on its own: the same visitor; an area without a name is none for the board page,
    // and the classic page is as it always was.
    dir.write("PB/CONFIG.PRO", level_10_a);
    EXPECT_EQ(run(dir, {"-A", "1", "-L", "-D", "P.HTM"}).status, 0);
    EXPECT_NE(dir.read("P.HTM").find("The &lt;&amp;&gt; BBS"), std::string::npos);
    // The refusal gives the same reason, in the same words, as the "Skipping area 3" line of a
    // whole run.
    const RunResult lacking = run(dir, {"-A", "3", "-L", "-D", "P.HTM"});
    EXPECT_EQ(lacking.status, 70);
    EXPECT_EQ(lacking.errors,
              "travex: area 3 is not for visitors without an account: it requires flags "
              "-B------------------------------, which the visitor lacks\n");
    const RunResult nameless = run(dir, {"-A", "6", "-L", "-D", "P.HTM"});
    EXPECT_EQ(nameless.status, 70);
    EXPECT_EQ(nameless.errors,
              "travex: area 6 of C:\\PB\\FILECFG.PRO has no name, so it is no area to the board\n");
    // Without -L the missing name does not matter: area 6 is read by its number and its file is
    // listed.
    EXPECT_EQ(run(dir, {"-A", "6", "-D", "P.HTM"}).status, 0);
    EXPECT_NE(dir.read("P.HTM").find("F6.ZIP"), std::string::npos);
}

// A file that ends inside a record is being written: who may see its areas is not known, so no
// board page is made of it. The classic page, which knows no visitor, reads it as it is.
TEST(BoardPage, ARecordCutShortIsNoAreaForVisitors) {
    ScratchDir dir;
    // Area 2 is closed by a level, a flag and an age at once, and all three lie in the part that
    // is cut off below. Read as zeros, the missing bytes would open the area to everybody.
    const std::string whole =
        filecfg({{"Public", "C:\\L\\1.BBS", ""}, {"Members", "C:\\L\\2.BBS", "", 100, 1, 18}});
    // 506 is 266 + 240: the whole first record, and the second up to the byte where its level
    // would start. The name and the listing's path are there, so the area could still be shown if
    // the cut were not noticed.
    dir.write("PB/FILECFG.PRO", whole.substr(0, 506));  // record 2 ends before its access level
    dir.write("L/1.BBS", "F1.ZIP one\r\n");
    dir.write("L/2.BBS", "SECRET.ZIP members only\r\n");
    dir.write("P.HTM", "old");
    const RunResult cut = run(dir, {"-A", "2", "-L", "-D", "P.HTM"});
    EXPECT_EQ(cut.status, 70);
    EXPECT_EQ(cut.errors,
              "travex: FILECFG.PRO is 506 bytes, not a whole number of records: being written?\n");
    // Area 1's record is complete, but the file is refused as a whole, since its length is no
    // multiple of 266.
    EXPECT_EQ(run(dir, {"-A", "1", "-L", "-D", "P.HTM"}).status, 70) << "a whole record too";
    EXPECT_EQ(dir.read("P.HTM"), "old");
    EXPECT_EQ(run(dir, {"-A", "2", "-D", "P.HTM"}).status, 0);
    EXPECT_NE(dir.read("P.HTM").find("SECRET.ZIP"), std::string::npos);
    dir.write("site/.keep", "");
    // The run stops before it writes anything: the list of the site shows only .keep, without even
    // the .travex directory that a run which publishes leaves there.
    EXPECT_EQ(run(dir, {"-I", "site/index.html"}).status, 70);
    EXPECT_EQ(dir.list("site"), std::vector<std::string>{".keep"});
    EXPECT_FALSE(dir.exists("site/area2.htm"));
}

// A board page names, as the classic page does, the listed files its download directory does
// not hold: one warning for the area, the first ten named; a quiet run says nothing.
TEST(BoardPage, FilesNotInTheDownloadDirectoryAreNamed) {
    ScratchDir dir;
    // One file of the listing is on disk and two are not, so the warning must count two and name
    // them in the listing's order.
    dir.write("PB/FILECFG.PRO", filecfg({{"Public", "C:\\L\\1.BBS", "C:\\F"}}));
    dir.write("L/1.BBS", crlf({"A.ZIP here", "GONE.ZIP not here", "LOST.ZIP nor here"}));
    dir.write("F/A.ZIP", "a");
    // Dated by the file, on the run's day: not later, which would be a warning of its own.
    const struct utimbuf day { 1700000000, 1700000000 };
    ASSERT_EQ(utime((dir.path() + "/F/A.ZIP").c_str(), &day), 0);
    const std::string says =
        "travex: 2 files of the listing not in the download directory C:\\F (" + dir.path() +
        "/F), marked missing: GONE.ZIP LOST.ZIP\n";
    // The same warning is expected from a run over the whole board and from one area on its own,
    // and -q must silence it in both.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-I", "site/index.html"},
          std::vector<std::string>{"-A", "1", "-L", "-D", "P.HTM"}}) {
        dir.write("site/.keep", "");
        const RunResult result = run(dir, args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.errors, says) << args[0];
        std::vector<std::string> quiet = args;
        quiet.push_back("-q");
        EXPECT_EQ(run(dir, quiet).errors, "") << args[0];
    }
}

// 65536 is the first number that does not fit the record's 16 bits; the others are no whole number
// or have a sign.
TEST(BoardPage, ALevelIsAWholeNumberFrom0To65535) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"Public", "C:\\L\\1.BBS", ""}}));
    dir.write("L/1.BBS", "A.ZIP a\r\n");
    for (const char* level : {"65536", "abc", "", "1.5", "-1"}) {
        const RunResult result = run(dir, {"-I", "site/index.html", "-S", level});
        EXPECT_EQ(result.status, 2) << level;
        // The first line is optional in the pattern because "-1" can be taken for an option of its
        // own and be reported as such before the level is.
        EXPECT_TRUE(std::regex_match(
            result.errors,
            std::regex("(travex: -1 is not an option; see travex --help\n)?"
                       "travex: -S [^\n]*: the visitor's security level is a whole number from 0 "
                       "to 65535\n")))
            << level << ": " << result.errors;
    }
    // The site directory was never made here, and a missing web root has a status of its own, 76.
    // Getting 2 shows that the options are checked first.
    EXPECT_FALSE(dir.exists("site"));
}

// Three areas name no listing. New's download directory does not exist and Bare's holds only
// .keep, so both are published as empty. Busy's holds X.ZIP, which no listing describes, so that
// area fails with status 3 while the other two keep their pages.
TEST(BoardPage, AnAreaWithoutAListingYetIsEmptyUnlessItHasFiles) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"New", "", "C:\\FILES\\NEW"},
                                         {"Bare", "", "C:\\FILES\\BARE"},
                                         {"Busy", "", "C:\\FILES\\BUSY"}}));
    dir.write("FILES/BARE/.keep", "");
    dir.write("FILES/BUSY/X.ZIP", "");
    dir.write("site/.keep", "");
    const RunResult result = run(dir, {"-I", "site/index.html"});
    EXPECT_EQ(result.status, 3) << "only the area with files and no listing fails";
    // 22:13 is the pinned time of run(); this area has no listing or file that could give the page
    // another one.
    const std::string empty = dir.read("site/area1.htm");
    EXPECT_NE(empty.find("<p>0 files, 0 B. Updated 2023-11-14 22:13 UTC</p>\r\n"
                         "<p class=\"feed\"><a href=\"area1.xml\">Feed of new files</a></p>\r\n"
                         "</header>\r\n"
                         "<main>\r\n<p>This area has no files yet.</p>\r\n</main>\r\n"
                         "<footer>"),
              std::string::npos)
        << empty;
    EXPECT_EQ(empty.find("<table>"), std::string::npos);
    EXPECT_NE(dir.read("site/area2.htm").find("This area has no files yet."), std::string::npos);
    EXPECT_FALSE(dir.exists("site/area3.htm"));
    EXPECT_NE(result.errors.find("travex: area 3 (Busy) was not published; no page written\n"),
              std::string::npos)
        << result.errors;

    // Without SOURCE_DATE_EPOCH a page that shows nothing with a time says no time, rather than
    // the clock's, and so comes out the same on the next run.
    const auto unpinned = [&] {
        return testing::run_travex(dir.path(), {"-I", "site/index.html"},
                                   testing::board_env(dir.path()));
    };
    // This first run replaces the page that carries the pinned time. Only the page it leaves can
    // be compared with that of a second unpinned run.
    unpinned();
    const std::string without = dir.read("site/area1.htm");
    EXPECT_NE(without.find("<p>0 files, 0 B.</p>"), std::string::npos) << without;
    struct stat before {};
    // A failed stat would leave both structs zero and the comparison below would pass for nothing,
    // so it ends the test instead.
    ASSERT_EQ(stat((dir.path() + "/site/area1.htm").c_str(), &before), 0);
    // st_mtime counts whole seconds, so a page written again within the same second would look
    // untouched. After the pause a new time would show; the inode shows a page replaced by a new
    // file.
    sleep(1);
    unpinned();
    struct stat after {};
    ASSERT_EQ(stat((dir.path() + "/site/area1.htm").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the page is left as it was";
    EXPECT_EQ(after.st_mtime, before.st_mtime);
}

TEST(BoardPage, ShowsWhatTheBoardShows) {
    ScratchDir dir;
    // Date format 2 reads the day first, so 01/05/93 must come out as 1993-05-01. 0x80 is a code
    // page 437 letter in the area's name, and the directory's #, blank and % would each break a
    // link if they were not encoded.
    dir.write("PB/FILECFG.PRO",
              filecfg({{"Euro \x80rea", "C:\\L\\E.BBS", "C:\\FILES\\A#B 100%", 0, 0, 0, 2}}));
    // B.ZIP's date starts with a four-digit year and is read as such whatever the area's format.
    // C.ZIP's long description is carried on by three styles of line: a plus, a bar and an indent.
    // The 1987 after 87TAXES.LBR is neither a size nor a date and must stay in the description.
    dir.write("L/E.BBS", crlf({"A.ZIP 1234 01/05/93 Dated day first", "B.ZIP 1993-12-31 Y M D",
                               "C.ZIP " + std::string(500, 'x'), "+ plus line", " | bar line",
                               "     indented line", "87TAXES.LBR 1987 tax templates"}));
    dir.write("site/.keep", "");
    // Each file holds 5 bytes while the listing says 1234 for A.ZIP. The page must show the
    // listing's size, but the SHA-256 in the title is that of the bytes on disk, "12345".
    for (const char* file : {"A.ZIP", "B.ZIP", "C.ZIP", "87TAXES.LBR"}) {
        dir.write(std::string("FILES/A#B 100%/") + file, "12345");
    }
    const RunResult result = run(dir, {"-I", "site/index.html", "-B", "/dl/"});
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::string page = dir.read("site/area1.htm");
    for (const char* part : {
             "<title>Euro \xc3\x87rea</title>",  // 0x80 of code page 437 as UTF-8
             "<a href=\"/dl/A%23B%20100%25/A.ZIP\">A.ZIP</a></td><td class=\"t\"><time "
             "datetime=\"1993-05-01\">1993-05-01</time></td><td class=\"n\" "
             "data-bytes=\"1234\" title=\"SHA-256 "
             "5994471abb01112afcc18159f6cc74b4f511b99806da59b3caf5a9c173cacfc5\">1 KB</td><td "
             "class=\"d\">Dated day first</td>",
             "<time datetime=\"1993-12-31\">1993-12-31</time>",
             "<td class=\"d w\" tabindex=\"0\">"
             "xxxxxxxxxx",
             "\r\nplus line\r\nbar line\r\nindented line</td>",
             "<td class=\"d\">1987 tax templates</td>",
         }) {
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    }
    EXPECT_EQ(page.find("Downloads"), std::string::npos) << "no counters, no column";
}

// A listing whose dates are written in another format than its area's: each date word is still
// kept out of the description, a file whose date it cannot read is dated by the disk, and
// standard error says once, on both pages, which format would read the listing.
TEST(BoardPage, DatesInAnotherFormatAreSaidOnceAndDatedByTheDisk) {
    // Read day first, 03-27-92 and 12-25-93 would have months 27 and 25, so two of the three dates
    // fail. 01-05-93 reads either way and gives 1 May here. Month first reads all three, which is
    // why the warning can name that format.
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"Euro", "C:\\L\\E.BBS", "C:\\F", 0, 0, 0, 2}}));
    dir.write("L/E.BBS", crlf({"A.ZIP 55475 03-27-92 Misfit", "B.ZIP 100 01-05-93 Both read it",
                               "C.ZIP 12-25-93 200 Christmas"}));
    for (const char* file : {"A.ZIP", "B.ZIP", "C.ZIP"}) {
        dir.write(std::string("F/") + file, "x");
        // The disk's date is far from those in the listing, so a page that shows 2001-09-09 can
        // only have taken it from the file.
        const struct utimbuf times { 1000000000, 1000000000 };  // 2001-09-09
        ASSERT_EQ(utime((dir.path() + "/F/" + file).c_str(), &times), 0);
    }
    const std::string says = "travex: C:\\L\\E.BBS (" + dir.path() +
                             "/L/E.BBS): 2 of its 3 dates are no dates in its area's format "
                             "DD/MM/YY, and those files are dated as the disk has them; MM/DD/YY "
                             "reads every date of it\n";
    const RunResult board = run(dir, {"-A", "1", "-L", "-D", "P.HTM"});
    EXPECT_EQ(board.errors, says);
    const std::string page = dir.read("P.HTM");
    // C.ZIP has its date before its size. The date must still be taken out, so that 200 is read as
    // the size and only "Christmas" is left.
    for (const char* part : {
             "<time datetime=\"2001-09-09\">2001-09-09</time></td><td class=\"n\" "
             "data-bytes=\"55475\">54 KB</td><td class=\"d\">Misfit</td>",
             "<time datetime=\"1993-05-01\">1993-05-01</time></td><td class=\"n\" "
             "data-bytes=\"100\">100 B</td><td class=\"d\">Both read it</td>",
             "data-bytes=\"200\">200 B</td><td class=\"d\">Christmas</td>",
         }) {
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    }
    // The classic page gives the same warning and keeps the unreadable date out of its text too.
    const RunResult classic = run(dir, {"-A", "1", "-D", "C.HTM"});
    EXPECT_EQ(classic.errors, says);
    EXPECT_EQ(dir.read("C.HTM").find("03-27-92"), std::string::npos);
    EXPECT_NE(dir.read("C.HTM").find("Misfit"), std::string::npos);
}

// The area's name holds & and < so that a placeholder put in without escaping would show.
// @UNKNOWN@ is no placeholder the program knows and must come out as it went in.
TEST(BoardPage, TemplatesGetTheAreasValues) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"Tools & <more>", "C:\\L\\T.BBS", ""}}));
    dir.write("L/T.BBS", "A.ZIP 2048 01-02-93 Tool\r\n");
    dir.write("TRVXHEAD.HTM",
              "<title>@AREA_NAME@ (@AREA_NUMBER@)</title>@STYLE@\n<a href=\"@INDEX@\">up</a> "
              "@FILES@ @SIZE@ @UPDATED@ @UNKNOWN@\n");
    dir.write("TRVXFOOT.HTM", "<p>@AREA_NAME@</p>\n");
    ASSERT_EQ(run(dir, {"-A", "1", "-L", "-D", "P.HTM"}).status, 0);
    const std::string page = dir.read("P.HTM");
    // rfind with position 0 matches only at the start, so nothing, not even a built-in head, may
    // come before the template's text.
    EXPECT_EQ(page.rfind("<title>Tools &amp; &lt;more&gt; (1)</title><style>", 0), 0u) << page;
    // A page made on its own has no index to link to, so @INDEX@ becomes "#". "1 2 KB" is one file
    // of 2048 bytes. The template's bare line feeds come out as CR LF like the rest of the page.
    EXPECT_TRUE(std::regex_search(
        page, std::regex("<a href=\"#\">up</a> 1 2 KB 20[0-9][0-9]-[01][0-9]-[0-3][0-9] "
                         "[0-2][0-9]:[0-5][0-9] UTC @UNKNOWN@\r\n<main>\r\n<div class=\"filter\"")))
        << page;
    EXPECT_NE(page.find("</tbody>\r\n</table>\r\n<script>"), std::string::npos)
        << "the script is the table's, so a foot template keeps it";
    EXPECT_NE(page.find("</script>\r\n</main>\r\n<p>Tools &amp; &lt;more&gt;</p>\r\n"),
              std::string::npos)
        << page;
}

// The built-in board pages are valid HTML: tidy finds no error and no warning in an area's page,
// an empty area's page or the index.
TEST(BoardPage, TidyFindsNothingToSay) {
    if (access("/usr/bin/tidy", X_OK) != 0) {
        std::fprintf(stderr, "skipped: no tidy (Debian: apt-get install tidy)\n");
        GTEST_SKIP() << "skipped: no tidy";
    }
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO",
              filecfg({{"Tools <&>", "C:\\L\\T.BBS", "C:\\FILES"}, {"Empty", "", "C:\\NONE"}}));
    // The listing is made to strain the markup: a box-drawing byte, a second line, a file that is
    // not on disk, and a description that is itself HTML and must be escaped.
    dir.write("L/T.BBS", crlf({"A.ZIP 2048 01-02-93 [3] First \xb3 box", "+ more", "GONE.ZIP gone",
                               "B.ZIP <b>&amp;</b>"}));
    dir.write("FILES/A.ZIP", "a");
    dir.write("FILES/B.ZIP", "b");
    // Every kind of page, with the built-in head and tail and with the example's templates.
    for (const bool templates : {false, true}) {
        if (templates) {
            for (const char* name :
                 {"TRVXHEAD.HTM", "TRVXFOOT.HTM", "TRVXIDXH.HTM", "TRVXIDXF.HTM"}) {
                std::ifstream in(std::string(TRAVEX_SOURCE_DIR "/examples/bbs/web/") + name,
                                 std::ios::binary);
                dir.write(name, std::string(std::istreambuf_iterator<char>(in), {}));
            }
            dir.write("PB/CONFIG.PRO", config_pro(0, 0, "The <Example> BBS"));
        }
        dir.write("site/.keep", "");
        ASSERT_EQ(run(dir, {"-I", "site/index.html"}).status, 0);
        ASSERT_EQ(run(dir, {"-A", "1", "-L", "-D", "site/one.htm"}).status, 0);
        for (const char* page :
             {"site/area1.htm", "site/area2.htm", "site/index.html", "site/new.htm", "site/all.htm",
              "site/one.htm", "site/search.htm"}) {
            const std::string out = dir.path() + "/.tidy";
            // tidy exits with 0 only when it has neither errors nor warnings, so the one
            // comparison covers both. Its report goes to a file so that a failure can print it.
            const std::string command = "/usr/bin/tidy -errors -quiet '" + dir.path() + "/" + page +
                                        "' >'" + out + "' 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0)
                << page << (templates ? " with templates" : "") << ":\n"
                << dir.read(".tidy");
        }
    }
}

// The pages that list every area's files, on a small board on 2023-11-14 (SOURCE_DATE_EPOCH).
TEST(BoardPage, NewAndAllFilesListEveryPublishedArea) {
    // Area 2 asks for level 10 and the visitor has level 0, so its file, although dated the very
    // day of the run, must be on neither list.
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"One", "C:\\L\\1.BBS", ""},
                                         {"Hidden", "C:\\L\\2.BBS", "", 10},
                                         {"Three", "C:\\L\\3.BBS", ""}}));
    // 30 days before 2023-11-14 is 2023-10-15: in; 2023-10-14 is out.
    dir.write("L/1.BBS", crlf({"OLD.ZIP 100 10-14-23 [1] Thirty-one days",
                               "EDGE.ZIP 200 10-15-23 [2] Thirty days", "+ second line"}));
    dir.write("L/2.BBS", crlf({"SECRET.ZIP 300 11-14-23 Members only"}));
    dir.write("L/3.BBS",
              crlf({"TODAY.ZIP 400 11-14-23 Today", "SAME.ZIP 500 10-15-23 Also thirty"}));
    // The lists' time is that of the areas they show: here their listings', area 1's the newest.
    for (const auto& [listing, time] :
         {std::pair{"L/1.BBS", 1699950000}, {"L/3.BBS", 1699940000}}) {
        const struct utimbuf times { time, time };
        ASSERT_EQ(utime((dir.path() + "/" + listing).c_str(), &times), 0);
    }
    dir.write("site/.keep", "");
    const RunResult result = run(dir, {"-I", "site/index.html", "-B", "/dl/"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.console.find("Writing index...done.\r\nWriting new files...done.\r\n"
                                  "Writing all files...done.\r\n"),
              std::string::npos)
        << result.console;
    const std::string fresh = dir.read("site/new.htm");
    // Newest first; of the two files dated 2023-10-15, area 1's stands before area 3's. Only the
    // first line of a description is shown, so EDGE.ZIP's "second line" is missing here, and there
    // is no column for the download counts.
    const std::string rows_of_new =
        "<tbody>\r\n"
        "<tr id=\"file-TODAY.ZIP\"><td class=\"t\"><time "
        "datetime=\"2023-11-14\">2023-11-14</time></td><td "
        "class=\"f\"><a href=\"/dl/today.zip\">TODAY.ZIP</a></td><td class=\"n\" "
        "data-bytes=\"400\">400 B</td><td class=\"a\"><a href=\"area3.htm\">Three</a></td><td "
        "class=\"d\">Today</td></tr>\r\n"
        "<tr id=\"file-EDGE.ZIP\"><td class=\"t\"><time "
        "datetime=\"2023-10-15\">2023-10-15</time></td><td "
        "class=\"f\"><a href=\"/dl/edge.zip\">EDGE.ZIP</a></td><td class=\"n\" "
        "data-bytes=\"200\">200 B</td><td class=\"a\"><a href=\"area1.htm\">One</a></td><td "
        "class=\"d\">Thirty days</td></tr>\r\n"
        "<tr id=\"file-SAME.ZIP\"><td class=\"t\"><time "
        "datetime=\"2023-10-15\">2023-10-15</time></td><td "
        "class=\"f\"><a href=\"/dl/same.zip\">SAME.ZIP</a></td><td class=\"n\" "
        "data-bytes=\"500\">500 B</td><td class=\"a\"><a href=\"area3.htm\">Three</a></td><td "
        "class=\"d\">Also thirty</td></tr>\r\n"
        "</tbody>\r\n</table>\r\n";
    // 400 + 200 + 500 is 1100 bytes, shown as 1 KB. OLD.ZIP, one day too old, is in neither the
    // count nor the size.
    EXPECT_NE(
        fresh.find("<h1>New files of the last 30 days</h1>\r\n<p>3 files, 1 KB. Updated "
                   "2023-11-14 08:20 UTC</p>\r\n"
                   "<p class=\"feed\"><a href=\"new.xml\">Feed of new "
                   "files</a></p>\r\n</header>\r\n<main>\r\n<div class=\"filter\" "
                   "data-one=\"file\" "
                   "data-many=\"files\" data-hint=\"name, description or area\"></div>\r\n"
                   "<table class=\"files\">\r\n<caption>New files of the last 30 days</caption>"
                   "\r\n<thead><tr><th scope=\"col\" class=\"t\">Date</th><th scope=\"col\" "
                   "class=\"f\">File</th><th scope=\"col\" class=\"n\">Size</th><th "
                   "scope=\"col\" class=\"a\">Area</th><th scope=\"col\">Description</th>"
                   "</tr></thead>\r\n" +
                   rows_of_new),
        std::string::npos)
        << fresh;
    const std::string all = dir.read("site/all.htm");
    // This page follows the areas and each listing's order instead of the date, so OLD.ZIP comes
    // first. The [1] of its listing line has become the cell before the description.
    EXPECT_NE(all.find("<tbody>\r\n<tr id=\"file-OLD.ZIP\"><td class=\"a\"><a "
                       "href=\"area1.htm\">One</a></td><td "
                       "class=\"f\"><a href=\"/dl/old.zip\">OLD.ZIP</a></td><td class=\"t\"><time "
                       "datetime=\"2023-10-14\">2023-10-14</time></td><td class=\"n\" "
                       "data-bytes=\"100\">100 B</td><td class=\"n\">1</td><td "
                       "class=\"d\">Thirty-one days</td></tr>\r\n"),
              std::string::npos)
        << all;
    // EDGE.ZIP has both its lines here, and area 3's first file follows it directly: hidden area 2
    // leaves no gap or heading between them.
    EXPECT_NE(all.find("<td class=\"n\">2</td><td class=\"d\">Thirty days\r\nsecond "
                       "line</td></tr>\r\n<tr id=\"file-TODAY.ZIP\"><td class=\"a\"><a "
                       "href=\"area3.htm\">Three</a>"),
              std::string::npos)
        << all;
    for (const std::string& page : {fresh, all}) {
        EXPECT_EQ(page.find("SECRET.ZIP"), std::string::npos) << "no file of a hidden area";
    }

    // -N 1 takes yesterday in and the day before out; -N 0 writes none and removes the old.
    ASSERT_EQ(run(dir, {"-I", "site/index.html", "-N", "1"}).status, 0);
    EXPECT_NE(dir.read("site/new.htm").find("TODAY.ZIP"), std::string::npos);
    EXPECT_EQ(dir.read("site/new.htm").find("EDGE.ZIP"), std::string::npos);
    // new.htm is still there from the run before, so this shows that the old page is removed and
    // not merely left unwritten.
    const RunResult none = run(dir, {"-I", "site/index.html", "-N", "0"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.console.find("Writing new files"), std::string::npos);
    EXPECT_FALSE(dir.exists("site/new.htm"));
    EXPECT_EQ(dir.read("site/index.html").find("new.htm"), std::string::npos)
        << "no link to a page that is not there";
    for (const char* days : {"-1", "x", "36501"}) {
        EXPECT_EQ(run(dir, {"-I", "site/index.html", "-N", days}).status, 2) << days;
    }
    const RunResult clash = run(dir, {"-I", "site/new.htm"});
    EXPECT_EQ(clash.status, 55) << "the index cannot be the new files' page";
}

TEST(BoardPage, AllFilesAreSplitAbove20000AndStalePagesGo) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"Big", "C:\\L\\B.BBS", ""}}));
    std::string listing;
    // F0.ZIP to F20000.ZIP are 20,001 files, one more than a single page may hold. At 5,000 a
    // page, four pages are full and the fifth holds F20000.ZIP alone.
    for (int i = 0; i < 20001; ++i) listing += "F" + std::to_string(i) + ".ZIP x\r\n";
    dir.write("L/B.BBS", listing);
    // The run makes no all6.htm, so this page does not follow on from its own and must outlive
    // both runs.
    dir.write("site/all9.htm", "not after a gap");
    ASSERT_EQ(run(dir, {"-I", "site/index.html", "-q"}).status, 0);
    for (const char* page :
         {"site/all.htm", "site/all2.htm", "site/all3.htm", "site/all4.htm", "site/all5.htm"}) {
        ASSERT_TRUE(dir.exists(page)) << page;
    }
    EXPECT_FALSE(dir.exists("site/all6.htm"));
    const std::string first = dir.read("site/all.htm");
    EXPECT_NE(first.find("<nav>Pages: 1 <a href=\"all2.htm\">2</a> <a href=\"all3.htm\">3</a> "
                         "<a href=\"all4.htm\">4</a> <a href=\"all5.htm\">5</a></nav>"),
              std::string::npos);
    // F0 to F4999 fill the first page, so F5000 must be on the next. The > and < tie the search to
    // the text of the link and not to the row's id.
    EXPECT_NE(first.find(">F4999.ZIP<"), std::string::npos);
    EXPECT_EQ(first.find(">F5000.ZIP<"), std::string::npos);
    EXPECT_NE(dir.read("site/all5.htm").find(">F20000.ZIP<"), std::string::npos);

    // One file fits a single page again, so all.htm is written anew and the four pages after it,
    // left by the run above, must go.
    dir.write("L/B.BBS", "ONE.ZIP x\r\n");
    ASSERT_EQ(run(dir, {"-I", "site/index.html", "-q"}).status, 0);
    EXPECT_NE(dir.read("site/all.htm").find(">ONE.ZIP<"), std::string::npos);
    for (const char* page : {"site/all2.htm", "site/all3.htm", "site/all4.htm", "site/all5.htm"}) {
        EXPECT_FALSE(dir.exists(page)) << page << " of the larger board is gone";
    }
    EXPECT_TRUE(dir.exists("site/all9.htm")) << "only the run's own pages go";
}

}  // namespace
}  // namespace travex
