// The whole file base in one run (-I): every area's page beside the index, an area that fails
// passed over with its old page, the index of the areas published, and a break that keeps what
// was not yet written.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <thread>

#include "page/board_assets.h"
#include "page/board_page.h"
#include "support/fixture.h"

namespace travex {
namespace {

using testing::crlf;
using testing::RunResult;
using testing::ScratchDir;

// Stands for a page an earlier run left. A test that reads these bytes back afterwards knows the
// run neither replaced nor removed that page.
const std::string kOld = "yesterday's page\r\n";

// A record with a name, a listing path and a download directory.
std::string record(const std::string& name, const std::string& listing, const std::string& files) {
    // A record is 266 bytes, zero wherever nothing is set. Each replace below swaps as many bytes
    // as it puts in, so the length holds and the next record starts where it should; "Archivers"
    // takes bytes 0 to 8 and the rest of its field stays zero.
    std::string bytes(266, '\0');
    bytes.replace(0, name.size(), name);
    // The fields start at 0, 80 and 160, so a name or a listing path must stay within 80 bytes; a
    // longer one would be partly overwritten by the field after it.
    bytes.replace(80, listing.size(), listing);
    // An empty `files` replaces nothing and leaves the field all zero, which is how the tests
    // describe an area without a download directory.
    bytes.replace(160, files.size(), files);
    return bytes;
}

// Sets every file's last change to `seconds`, so that the pages' dates and "Updated" lines are
// the same on every run.
void settle(const ScratchDir& dir, std::int64_t seconds) {
    // The first entry is the access time, the second the modification time, both on a whole
    // second.
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    // The walk meets directories as well as files, so both get the time; the scratch directory
    // itself is not among its entries.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        // AT_SYMLINK_NOFOLLOW sets a symbolic link's own time and leaves its target alone, which
        // could lie outside the scratch directory.
        utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

// Five areas: one with a download directory stored in lower case, an empty record, one without a
// download directory, one whose listing is missing beside its files, one whose listing another
// program locks.
struct Board {
    Board() {
        // An area's number is the place of its record, counted from 1, and the empty record takes
        // up a number too: Archivers is 1, Text 3, Gone 4 and Locked 5. Adding or moving a record
        // renames the pages the tests expect.
        dir.write("PB/FILECFG.PRO",
                  record("Archivers", "C:\\LISTS\\ARC.BBS", "C:\\FILES\\ARCHIVER") +
                      record("", "", "") + record("Text <files> & more", "C:\\LISTS\\TXT.BBS", "") +
                      record("Gone", "C:\\LISTS\\GONE.BBS", "C:\\FILES\\GONE") +
                      record("Locked", "C:\\LISTS\\LOCK.BBS", ""));
        // Three kinds of line: one with size, date and download counter, one with a bare
        // description, whose size and date must come from the file on disk, and one whose file is
        // not there at all.
        dir.write("LISTS/ARC.BBS", crlf({"PKZ204G.EXE 202574 02-01-93 [ 4] PKZIP", "ARJ.EXE ARJ",
                                         "GONE.ZIP not uploaded"}));
        // This listing ends its line with a bare LF where the others have CRLF, so both line ends
        // are read in every run of the board as it is set up here.
        dir.write("LISTS/TXT.BBS", "README.TXT Read me\n");
        dir.write("LISTS/LOCK.BBS", crlf({"X.ZIP x"}));
        // Empty on disk though the listing says 202574 bytes. The page shows the listing's size
        // but the checksum of the file itself, so the two sources can be told apart in the
        // expected row.
        dir.write("files/archiver/pkz204g.exe", "");
        // The listing gives no size or date for this one, so the page's 2000 bytes and 2001-09-09
        // can come from nowhere but the file.
        dir.write("files/archiver/ARJ.EXE", std::string(2000, 'a'));
        dir.write("files/gone/X.ZIP", "");
        // Areas 4 and 5 get an old page because they are the ones that can fail, and a failed area
        // must keep what it had.
        dir.write("site/area4.htm", kOld);
        dir.write("site/area5.htm", kOld);
        dir.write("site/index.html", kOld);
        // Must come last: a file written after this carries the current time, and the dates in the
        // expected pages would no longer match. A test that writes more files and compares dates
        // calls settle again.
        settle(dir, kSettled);
    }
    // The default arguments publish the whole board with links under /files/. A test that passes
    // its own list replaces all of them, so -I has to be in it again if it is wanted.
    RunResult run(std::vector<std::string> args = {"-I", "site/index.html", "-B", "/files/"}) {
        return testing::run_travex(dir.path(), args, env());
    }
    testing::Environment env() const {
        testing::Environment env = testing::board_env(dir.path());
        // This is 2023-11-14 22:13:20 UTC. It shows up where no file offers a time, as on the page
        // of an empty area, and at the start of each line of the log.
        env["SOURCE_DATE_EPOCH"] = "1700000000";
        return env;
    }
    static constexpr std::int64_t kSettled = 1000000000;  // 2001-09-09 01:46:40 UTC
    ScratchDir dir;
};

// The start of an area's row in the index, up to its count of files.
std::string index_cells(long number, const std::string& name, long files) {
    // Stops after the count so that a caller can append the size and date cells for a whole row,
    // or search a page for this much alone. The name goes in as given, so the caller escapes it:
    // "Text &lt;files&gt; &amp; more".
    return "<tr><td class=\"n\">" + std::to_string(number) + "</td><td class=\"a\"><a href=\"area" +
           std::to_string(number) + ".htm\">" + name + "</a></td><td class=\"n\">" +
           std::to_string(files) + "</td>";
}

// The head of an area's page (`back`, with its way back to the index and its feed) or of the
// index.
std::string board_head(const std::string& title, const std::string& counts, bool back,
                       const std::string& updated = "2001-09-09 01:46 UTC") {
    // One entry for each line of the page; crlf() at the end joins them. The title is used
    // unescaped in the title element, the feed link and the heading.
    std::vector<std::string> lines = {
        "<!DOCTYPE html>",
        "<html lang=\"en\">",
        "<head>",
        "<meta charset=\"utf-8\">",
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
        "<meta name=\"color-scheme\" content=\"light dark\">",
        "<meta name=\"generator\" content=\"travex " TRAVEX_VERSION "\">",
        "<title>" + title + "</title>",
        "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"New files\" "
        "href=\"new.xml\">"};
    // The feed's name is fixed as area1.xml here and again below the counts, so `back` fits the
    // page of area 1 and no other.
    if (back) {
        lines.push_back(
            "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"New files in " + title +
            "\" href=\"area1.xml\">");
    }
    for (const std::string& line : {std::string(board_style()), std::string("</head>"),
                                    std::string("<body>"), std::string("<header>")}) {
        lines.push_back(line);
    }
    // An area's page links back to the index before the three shared links; the index leaves that
    // link out.
    lines.push_back(back ? "<nav><a href=\"index.html\">All file areas</a> | <a "
                           "href=\"new.htm\">New files</a> | <a href=\"all.htm\">All files</a> | "
                           "<a href=\"search.htm\">Search</a></nav>"
                         : "<nav><a href=\"new.htm\">New files</a> | <a href=\"all.htm\">All "
                           "files</a> | <a href=\"search.htm\">Search</a></nav>");
    lines.push_back(
        "<form class=\"search\" role=\"search\" action=\"search.htm\"><label "
        "for=\"search-box\">Search the files</label> <input type=\"search\" id=\"search-box\" "
        "name=\"q\" placeholder=\"words or PK*.ZIP\"> <button "
        "type=\"submit\">Search</button></form>");
    lines.push_back("<h1>" + title + "</h1>");
    // The default for `updated` is Board::kSettled to the minute. A page whose time comes from
    // elsewhere, such as SOURCE_DATE_EPOCH, has to pass its own.
    lines.push_back("<p>" + counts + ". Updated " + updated + "</p>");
    if (back) lines.push_back("<p class=\"feed\"><a href=\"area1.xml\">Feed of new files</a></p>");
    lines.push_back("</header>");
    lines.push_back("<main>");
    return crlf(lines);
}

// The place of the filter, the caption and the sortable columns of a table.
const std::string kIndexTableStart = crlf(
    {"<div class=\"filter\" data-one=\"area\" data-many=\"areas\" data-hint=\"area name\"></div>",
     "<table class=\"files\">", "<caption>File areas</caption>",
     "<thead><tr><th scope=\"col\" class=\"n\">Area</th><th scope=\"col\" class=\"a\">Name</th><th "
     "scope=\"col\" class=\"n\">Files</th><th scope=\"col\" class=\"n\">Size</th><th scope=\"col\" "
     "class=\"t\">Newest file</th></tr></thead>",
     "<tbody>"});

// The bytes are 202574 from the listing plus 2000 from the disk, 204574, which rounds to 200 KB.
// GONE.ZIP counts among the 3 files but adds no size, and the newest date is that of ARJ.EXE,
// since PKZ204G.EXE is from 1993.
const std::string kArchiversIndexRow =
    index_cells(1, "Archivers", 3) +
    "<td class=\"n\" data-bytes=\"204574\">200 KB</td><td class=\"t\"><time "
    "datetime=\"2001-09-09\">2001-09-09</time></td></tr>";

// What ends an area's page: its table, the table's script, the built-in tail; and the index's.
const std::string kBoardTail =
    crlf({"</tbody>", "</table>", board_script(), "</main>",
          "<footer><p>File listing generated by travex " TRAVEX_VERSION ".</p></footer>", "</body>",
          "</html>"});
// Holds the same lines as kBoardTail, so a change to the shared footer or script has to be made in
// both.
const std::string kIndexTail =
    crlf({"</tbody>", "</table>", board_script(), "</main>",
          "<footer><p>File listing generated by travex " TRAVEX_VERSION ".</p></footer>", "</body>",
          "</html>"});

TEST(WholeBoard, PublishesEveryAreaBesideTheIndexAndPassesOverThoseThatFail) {
    Board board;
    // The lock has to be held for the whole run, because area 5 fails through it alone; it is let
    // go before the checks so that nothing below depends on it.
    const int holder = testing::hold_write_lock(board.dir.path() + "/LISTS/LOCK.BBS");
    const RunResult result = board.run();
    testing::release_lock(holder);
    // Status 3 says that some areas failed while the rest were published. The checks below go on
    // after a mismatch, which leaves more to read when a run goes wrong.
    EXPECT_EQ(result.status, 3) << result.console;

    // The whole page is compared, byte for byte. 202574 bytes show as 198 KB and 2000 as 2 KB, and
    // the links use the spelling found on disk, files/archiver, not the record's FILES\ARCHIVER.
    EXPECT_EQ(
        board.dir.read("site/area1.htm"),
        board_head("Archivers", "3 files, 200 KB", true) +
            crlf({"<div class=\"filter\" data-one=\"file\" data-many=\"files\" "
                  "data-hint=\"name or description\"></div>",
                  "<table class=\"files\">", "<caption>Files of Archivers</caption>",
                  "<thead><tr><th scope=\"col\" class=\"f\">File</th><th scope=\"col\" "
                  "class=\"t\">Date</th><th scope=\"col\" class=\"n\">Size</th><th "
                  "scope=\"col\" class=\"n\">Downloads</th><th "
                  "scope=\"col\">Description</th></tr></thead>",
                  "<tbody>",
                  "<tr id=\"file-PKZ204G.EXE\"><td class=\"f\"><a "
                  "href=\"/files/archiver/pkz204g.exe\">PKZ204G.EXE</a></td><td class=\"t\"><time "
                  "datetime=\"1993-02-01\">1993-02-01</time></td><td class=\"n\" "
                  "data-bytes=\"202574\" title=\"SHA-256 "
                  "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\">198 "
                  "KB</td><td class=\"n\">4</td><td "
                  "class=\"d\">PKZIP</td></tr>",
                  "<tr id=\"file-ARJ.EXE\"><td class=\"f\"><a "
                  "href=\"/files/archiver/ARJ.EXE\">ARJ.EXE</a></td><td class=\"t\"><time "
                  "datetime=\"2001-09-09\">2001-09-09</time></td><td class=\"n\" "
                  "data-bytes=\"2000\" title=\"SHA-256 "
                  "c4a700f85b7e9e5cdbdc51170409ee2ad48bebe2f2f0957a067937531a0a3c42\">2 "
                  "KB</td><td class=\"n\"></td><td "
                  "class=\"d\">ARJ</td></tr>",
                  "<tr id=\"file-GONE.ZIP\"><td class=\"f\"><span "
                  "class=\"missing\">GONE.ZIP</span></td><td class=\"t\"></td><td class=\"n "
                  "missing\">missing</td><td class=\"n\"></td><td class=\"d\">not "
                  "uploaded</td></tr>"}) +
            kBoardTail);
    // With no directory to look in there is no spelling on disk to follow, so the link is the base
    // URL and the name in lower case: README.TXT becomes /files/readme.txt.
    EXPECT_NE(board.dir.read("site/area3.htm").find("<a href=\"/files/readme.txt\">"),
              std::string::npos)
        << "an area without a download directory links under the base URL itself";
    EXPECT_EQ(board.dir.read("site/area4.htm"), kOld);
    EXPECT_EQ(board.dir.read("site/area5.htm"), kOld);
    // The totals take in published areas alone: 3 files and 1 file make 4. Area 3 adds 0 bytes and
    // has no newest date, as its listing gives neither and there is no directory to ask.
    EXPECT_EQ(
        board.dir.read("site/index.html"),
        board_head("File areas", "2 areas, 4 files, 200 KB", false) + kIndexTableStart +
            crlf({kArchiversIndexRow,
                  index_cells(3, "Text &lt;files&gt; &amp; more", 1) +
                      "<td class=\"n\" data-bytes=\"0\">0 B</td><td class=\"t\"></td></tr>"}) +
            kIndexTail);
    // Area 1 has a checksum file and area 3 has none, as it has no download directory whose files
    // could be read. Areas 4 and 5 have their old page and no data or feed, and the empty record
    // has nothing.
    EXPECT_EQ(board.dir.pages("site"),
              (std::vector<std::string>{
                  ".travex", "all.htm", "area1.htm", "area1.json", "area1.sha256", "area1.xml",
                  "area3.htm", "area3.json", "area3.xml", "area4.htm", "area5.htm", "index.html",
                  "index.json", "new.htm", "new.xml", "search-*.js", "search.htm"}));

    const std::string console = result.console;
    // Searching backwards from position 0 can match at the very start or not at all, so a result
    // of 0 means that the console begins with this text.
    EXPECT_EQ(console.rfind("Reading FILECFG.PRO...done.\r\nVisitor: level 0, flags "
                            "-------------------------------- (no CONFIG.PRO)\r\nReading "
                            "C:\\LISTS\\ARC.BBS...done.\r\n",
                            0),
              0u)
        << console;
    // The error begins on a line of its own, after the line that was waiting for its "done.".
    EXPECT_NE(console.find("Reading C:\\LISTS\\GONE.BBS...\r\nFile not found in module TRAVEX"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("Reading C:\\LISTS\\LOCK.BBS...\r\nPermission denied in module"),
              std::string::npos);
    // The number of pages replaced and the seconds differ from run to run, so they are matched as
    // digits. The `$` ties the match to the end of the output, and the empty record counts neither
    // as skipped nor as failed.
    EXPECT_TRUE(std::regex_search(console, std::regex("Permission denied in module TRAVEX   at "
                                                      "address [0-9A-F:]{9}\r\nWriting "
                                                      "index...done.\r\nWriting new "
                                                      "files...done.\r\nWriting all "
                                                      "files...done.\r\nBoard: 2 areas published, "
                                                      "0 skipped, 2 failed; 4 files; [0-9]+ pages "
                                                      "replaced, 0 removed; [0-9]+\\.[0-9]{2} "
                                                      "s\r\n$")))
        << "the run ends with what became of the areas\n"
        << console;
    const std::string errors = result.errors;
    // Standard error gives the listing's DOS path and, in brackets, the real path it was looked
    // for under.
    EXPECT_NE(errors.find("travex: C:\\LISTS\\GONE.BBS (" + board.dir.path() +
                          "/LISTS/GONE.BBS): No such file or directory\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("travex: area 4 (Gone) was not published; its old page "
                          "site/area4.htm is kept\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("travex: area 5 (Locked) was not published"), std::string::npos);
}

TEST(WholeBoard, AQuietBoardShowsOnlyTheAreasThatFailed) {
    Board board;
    // Nobody holds the lock here, so area 5 is published as well: 3 areas with 3, 1 and 1 files
    // make the 5 in the summary, and Gone is the one that fails.
    const RunResult result = board.run({"-I", "site/index.html", "-q"});
    EXPECT_EQ(result.status, 3);
    // regex_match has to account for the whole console, so a stray progress line or an empty line
    // makes it fail, where a search would pass over it.
    EXPECT_TRUE(std::regex_match(
        result.console,
        std::regex("File not found in module TRAVEX   at address [0-9A-F:]{9}\r\n"
                   "Board: 3 areas published, 0 skipped, 1 failed; 5 files; [0-9]+ pages "
                   "replaced, 0 removed; [0-9.]+ s\r\n")))
        << "a quiet run that failed ends with its summary, and no line of it is empty\n"
        << result.console;

    EXPECT_EQ(result.errors, "travex: C:\\LISTS\\GONE.BBS (" + board.dir.path() +
                                 "/LISTS/GONE.BBS): No such file or directory\n"
                                 "travex: area 4 (Gone) was not published; its old page "
                                 "site/area4.htm is kept\n");
    EXPECT_NE(board.dir.read("site/index.html"), kOld);
}

TEST(WholeBoard, EveryAreaPublishedIsStatusZeroAndTheIndexTemplatesReplaceHeadAndTail) {
    Board board;
    // A single area that can be read leaves nothing to fail, which is what makes status 0 possible
    // on this board.
    board.dir.write("PB/FILECFG.PRO",
                    record("Archivers", "C:\\LISTS\\ARC.BBS", "C:\\FILES\\ARCHIVER"));
    // The two templates differ in the case of their names and in their line ends. Both are found,
    // and the page has CRLF throughout.
    board.dir.write("TRVXIDXH.HTM", "<h1>Our areas</h1>\n<p>@FILES@ files, @SIZE@</p>\n");
    board.dir.write("trvxidxf.htm", "<p>the end, @UPDATED@</p>\r\n");
    // The record file and the templates were written after the constructor had settled the board,
    // so their times are set back before a page with a fixed time is compared.
    settle(board.dir, Board::kSettled);
    const RunResult result = board.run({"-I", "site/index.html"});
    EXPECT_EQ(result.status, 0) << result.console;
    // The head template stands for everything before the main element, the doctype included, and
    // the foot template for everything after it, so neither the built-in header nor the closing
    // body and html tags appear.
    EXPECT_EQ(board.dir.read("site/index.html"),
              crlf({"<h1>Our areas</h1>", "<p>3 files, 200 KB</p>", "<main>"}) + kIndexTableStart +
                  crlf({kArchiversIndexRow, "</tbody>", "</table>", board_script(), "</main>",
                        "<p>the end, 2001-09-09 01:46 UTC</p>"}));
    EXPECT_NE(board.dir.read("site/area1.htm").find("href=\"files/archiver/pkz204g.exe\""),
              std::string::npos)
        << "without -B the links go through the site's link to the download directory";
    // The link points to the directory as it is spelled on disk, in lower case, though the record
    // names it in capitals.
    EXPECT_EQ(std::filesystem::read_symlink(board.dir.path() + "/site/files/archiver"),
              board.dir.path() + "/files/archiver");
}

TEST(WholeBoard, GoesWithNeitherAnAreaNorAPage) {
    Board board;
    // The second set spells its options in lower case, and the message still names them in
    // capitals: options are taken in either case.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"-I", "site/index.html", "-A", "1"}, {"-d", "x.htm", "-i", "site/index.html"}}) {
        const RunResult result = board.run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.errors,
                  "travex: -I publishes every area beside the index; it cannot go with -A or -D\n");
    }
    EXPECT_EQ(board.dir.read("site/index.html"), kOld);
    EXPECT_FALSE(board.dir.exists("site/area1.htm"));

    // Taken after the refused runs above and before the next ones, so the comparison at the end
    // covers the runs without an index name.
    const std::vector<std::string> before = board.dir.list();
    // -I without its value is a usage error, which shows both forms of the command.
    const RunResult nameless = board.run({"-I", "-B", "/files/"});
    // The word after -I is -B, an option, and it is not taken for the name of a page; otherwise
    // the run would go on and write to a file called -B.
    EXPECT_EQ(nameless.status, 2) << nameless.console;
    EXPECT_EQ(nameless.errors,
              "travex: -I needs the name of the index page\n"
              "travex: usage: travex -A <area> [-D <page>] [-L [-S <level>]] [-C [<code page>]] "
              "[-B <base URL>] [-q]\n"
              "travex: usage: travex -I <index page> [-S <level>] [-N <days>] [-C [<code page>]] "
              "[-B <base URL>] [-q]\n");
    EXPECT_EQ(board.run({"-I"}).status, 2) << "nothing after it";
    EXPECT_EQ(board.dir.list(), before) << "no page is written without an index to go beside";
}

// The board is one commit: a break while the third area waits for its listing, the first two
// written out, leaves every page as it was and nothing beside them.
TEST(WholeBoard, ABreakBeforeTheCommitLeavesTheBoardAsItWas) {
    Board board;
    // The order of the records is what the test rests on: the slow listing comes last, so by the
    // time it is opened the first two areas have been worked through.
    board.dir.write("PB/FILECFG.PRO", record("One", "C:\\LISTS\\ARC.BBS", "") +
                                          record("Two", "C:\\LISTS\\TXT.BBS", "") +
                                          record("Three", "C:\\LISTS\\SLOW.BBS", ""));
    const testing::SlowListing slow(board.dir.path() + "/LISTS/SLOW.BBS");
    board.dir.write("site/area1.htm", kOld);
    board.dir.write("site/area2.htm", kOld);
    board.dir.write("site/area3.htm", kOld);
    const std::string console = board.dir.path() + "/.console";
    // start_travex returns while the program is still running, which leaves the test free to look
    // at the site and to send the signal in the middle of the run.
    const int pid = testing::start_travex(board.dir.path(), {"-I", "site/index.html"},
                                          testing::board_env(board.dir.path()), console);
    // The third area waits for its listing once the first two pages wait for the commit.
    ASSERT_TRUE(testing::wait_for_open(pid, slow.device()));
    // Seven names are there without the pending files: .travex, the pages of areas 1 to 5 and the
    // index. The two areas already done add a page and a data file each, which makes 11.
    EXPECT_EQ(board.dir.list("site").size(), 11u)
        << "two pages and their data written out, beside the old ones";
    kill(pid, SIGINT);
    const RunResult result = testing::wait_travex(pid, console);
    // The run must end by the signal itself and not with an exit status, so that a calling shell
    // can see that it was interrupted.
    EXPECT_EQ(result.signal, SIGINT);
    for (const char* page :
         {"site/area1.htm", "site/area2.htm", "site/area3.htm", "site/index.html"}) {
        EXPECT_EQ(board.dir.read(page), kOld) << page;
    }
    // The four pending files are gone again. The state folder, which the constructor did not make,
    // is all that the run leaves in the site.
    EXPECT_EQ(board.dir.list("site"),
              (std::vector<std::string>{".travex", "area1.htm", "area2.htm", "area3.htm",
                                        "area4.htm", "area5.htm", "index.html"}));
}

// Each area's directories are let go when the area is done: a board of more areas than the run
// may hold descriptors, each in a directory of its own, is published whole.
TEST(WholeBoard, ManyAreasInTheirOwnDirectoriesNeedNoMoreDescriptorsThanOne) {
    // Has to stay well above the 256 descriptors allowed below; with fewer areas than that, a run
    // that kept every directory open could still pass.
    constexpr int kAreas = 1100;
    ScratchDir dir;
    std::string config;
    for (int n = 1; n <= kAreas; ++n) {
        const std::string area = "A" + std::to_string(n);
        config += record("Area " + std::to_string(n), "C:\\" + area + "\\FILES.BBS", "C:\\" + area);
        dir.write(area + "/FILES.BBS", "F" + std::to_string(n) + ".ZIP one file\r\n");
        dir.write(area + "/F" + std::to_string(n) + ".ZIP", "");
    }
    dir.write("PB/FILECFG.PRO", config);
    // Makes the site directory exist before the run. The file stays there and is counted below.
    dir.write("site/.keep", "");
    testing::Launch how;
    // A run that held just one directory for each area would reach this limit before a quarter of
    // the areas were done.
    how.open_files = 256;
    const RunResult result = testing::run_travex(dir.path(), {"-I", "site/index.html"},
                                                 testing::board_env(dir.path()), how);
    EXPECT_EQ(result.status, 0) << result.errors.substr(0, 500);
    EXPECT_EQ(result.errors, "");
    // Four files for each area, its page, checksums, data and feed, make 4400. The other ten are
    // .keep, .travex, files, index.html, index.json, new.htm, new.xml, all.htm, search.htm and one
    // entry for the pieces of the search.
    EXPECT_EQ(dir.pages("site").size(), 4 * static_cast<std::size_t>(kAreas) + 10)
        << "the areas' pages, checksums, data and feeds, .keep, the board's data and feed, the "
           "index, the new files' and the all files' pages, the search and its index, the "
           "folder of links and the board's state";
    EXPECT_EQ(dir.list("site/files").size(), static_cast<std::size_t>(kAreas));
    // The last area's page and index row show that the run got to the end with its files found,
    // which the number of names alone does not tell.
    EXPECT_NE(dir.read("site/area1100.htm").find(">F1100.ZIP</a>"), std::string::npos);
    EXPECT_NE(dir.read("site/index.html").find(index_cells(kAreas, "Area 1100", 1)),
              std::string::npos);
}

// The directories an area's names walked are let go when the area is done: paused on the listing
// of area 2, a slow device, the run holds none of area 1's.
TEST(WholeBoard, AnAreaHoldsNoDirectoryOfTheAreaBefore) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", record("One", "C:\\ONE\\FILES.BBS", "C:\\ONE") +
                                    record("Two", "C:\\TWO\\FILES.BBS", "C:\\TWO"));
    dir.write("ONE/FILES.BBS", "A.ZIP a file\r\n");
    dir.write("ONE/A.ZIP", "");
    dir.write("TWO/A.ZIP", "");
    const testing::SlowListing slow(dir.path() + "/TWO/FILES.BBS");
    dir.write("site/.keep", "");
    const std::string console = dir.path() + "/.console";
    const int pid = testing::start_travex(dir.path(), {"-I", "site/index.html", "-N", "0"},
                                          testing::board_env(dir.path()), console);
    // Once the device is open the run is inside area 2 and blocked there, so area 1 is finished
    // and the list of open files cannot change while it is read.
    ASSERT_TRUE(testing::wait_for_open(pid, slow.device()));
    const std::vector<std::string> held_in_area_two = testing::files_held(pid);
    // Must follow the look at the open files: it lets the blocked run go on to its end.
    slow.give("A.ZIP a file\r\n");
    const RunResult result = testing::wait_travex(pid, console, 20);
    EXPECT_EQ(result.status, 0) << result.console << result.errors;
    // Without this, an empty list would let the loop below pass without having checked anything.
    EXPECT_FALSE(held_in_area_two.empty());
    for (const std::string& held : held_in_area_two) {
        EXPECT_EQ(held.find(dir.path() + "/ONE"), std::string::npos) << held;
    }
}

// Every file the board's run reads and every page it writes, by the name the run is given.
std::map<std::string, std::string> files_of(const ScratchDir& dir) {
    std::map<std::string, std::string> files;
    // Each folder is read without going deeper, so what lies inside site/.travex is not compared.
    // Files at the top, such as the templates, get keys like "./TRVXHEAD.HTM".
    for (const char* folder : {".", "LISTS", "site", "PB"}) {
        for (const std::string& name : dir.list(folder)) {
            const std::string path = std::string(folder) + "/" + name;
            struct stat st {};
            // stat follows symbolic links, so a page that is a link is read as the file it leads
            // to, and a change made through the link shows under both names. Directories and links
            // that lead nowhere are left out.
            if (stat((dir.path() + "/" + path).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                files[path] = dir.read(path);
            }
        }
    }
    return files;
}

TEST(WholeBoard, NoPageIsWrittenOverAFileTheRunReadsOrOverAnotherPage) {
    // Each case prepares the board and then names an index that is, or whose area pages are, a
    // file the run already uses. Setups return void because a failed ASSERT leaves its function by
    // a plain return.
    struct Case {
        const char* what;
        std::function<void(ScratchDir&)> setup;
        const char* index;
    } cases[] = {
        {"a listing, in another case", [](ScratchDir&) {}, "lists/arc.bbs"},
        {"a listing no page is written from",
         [](ScratchDir& dir) { dir.write("LISTS/GONE.BBS", "G.ZIP gone\r\n"); }, "LISTS/GONE.BBS"},
        {"FILECFG.PRO", [](ScratchDir&) {}, "PB/FileCfg.Pro"},
        {"the head template", [](ScratchDir& dir) { dir.write("TRVXHEAD.HTM", "<h1>x</h1>\r\n"); },
         "trvxhead.htm"},
        {"the index head template",
         [](ScratchDir& dir) { dir.write("TRVXIDXH.HTM", "<h1>x</h1>\r\n"); }, "TRVXIDXH.HTM"},
        {"a page of the same run", [](ScratchDir&) {}, "site/area1.htm"},
        {"a page of the same run, in another case", [](ScratchDir&) {}, "site/AREA3.HTM"},
        {"a listing, by a symbolic link",
         [](ScratchDir& dir) {
             ASSERT_EQ(symlink("../LISTS/TXT.BBS", (dir.path() + "/site/link.htm").c_str()), 0);
         },
         "site/link.htm"},
        {"a listing, by a hard link",
         [](ScratchDir& dir) {
             // A hard link has a path of its own and nothing to resolve, so comparing names cannot
             // show the clash; only the identity of the file itself can.
             ASSERT_EQ(link((dir.path() + "/LISTS/TXT.BBS").c_str(),
                            (dir.path() + "/site/hard.htm").c_str()),
                       0);
         },
         "site/hard.htm"},
        {"an area page that is a link to a listing",
         [](ScratchDir& dir) {
             // symlink() fails if the name exists, and the constructor has put an old page there.
             // The index is an ordinary one in this case: the clash lies in area 4's own page.
             unlink((dir.path() + "/site/area4.htm").c_str());
             ASSERT_EQ(symlink("../LISTS/ARC.BBS", (dir.path() + "/site/area4.htm").c_str()), 0);
         },
         "site/index.html"},
    };
    for (const Case& c : cases) {
        // A new board for each case, so that no link or template of one case is still there in the
        // next.
        Board board;
        board.dir.write("site/area1.htm", kOld);
        board.dir.write("site/area3.htm", kOld);
        c.setup(board.dir);
        // Taken after the setup, so that the files the case itself adds are part of what must stay
        // the same.
        const std::map<std::string, std::string> before = files_of(board.dir);
        const RunResult result = board.run({"-I", c.index, "-B", "/files/"});
        EXPECT_EQ(result.status, 55) << c.what << "\n" << result.console << result.errors;
        // The refusal comes straight after the visitor's line, before a single listing is read:
        // the names are compared up front and not as each page is written.
        EXPECT_EQ(result.console.rfind("Reading FILECFG.PRO...done.\r\nVisitor: level 0, flags "
                                       "-------------------------------- (no CONFIG.PRO)\r\nFile "
                                       "already open in",
                                       0),
                  0u)
            << c.what << "\n"
            << result.console;
        // Comparing the maps catches a file added or removed as well as one whose bytes changed.
        EXPECT_EQ(files_of(board.dir), before) << c.what << ": nothing changes on disk";
    }
}

TEST(WholeBoard, PagesAreNamedAsTheRunMakesThem) {
    Board board;
    // Area 10,000, whose page name no DOS name could hold.
    std::string config(9999 * 266, '\0');
    config += record("Big", "C:\\LISTS\\TXT.BBS", "");
    board.dir.write("PB/FILECFG.PRO", config);
    const RunResult big = board.run();
    EXPECT_EQ(big.status, 0) << big.console << big.errors;
    EXPECT_NE(board.dir.read("site/area10000.htm").find("README.TXT"), std::string::npos);
    EXPECT_NE(board.dir.read("site/index.html").find(index_cells(10000, "Big", 1)),
              std::string::npos);

    // A page of another spelling is not the run's: it stays, and the index links the run's own.
    board.dir.write("PB/FILECFG.PRO", record("Text", "C:\\LISTS\\TXT.BBS", ""));
    // On a file system that tells case apart this is a second file beside area1.htm, and the run
    // must neither take it for its own page nor remove it.
    board.dir.write("site/AREA1.HTM", kOld);
    const RunResult other = board.run();
    EXPECT_EQ(other.status, 0) << other.console << other.errors;
    EXPECT_EQ(board.dir.read("site/AREA1.HTM"), kOld);
    EXPECT_NE(board.dir.read("site/area1.htm").find("README.TXT"), std::string::npos);
    EXPECT_NE(board.dir.read("site/index.html").find(index_cells(1, "Text", 1)), std::string::npos);
}

// A new area, with neither its listing nor its download directory yet: an empty page, whose
// time is SOURCE_DATE_EPOCH's, since nothing of the area has one.
TEST(WholeBoard, AnAreaWithoutFilesYetGetsAnEmptyPage) {
    Board board;
    // The record names no listing, so the run looks for FILES.BBS in the download directory, as
    // the console line checked below shows. The directory is made next and is left empty.
    board.dir.write("PB/FILECFG.PRO", record("New uploads", "", "C:\\FILES\\NEW"));
    std::filesystem::create_directories(board.dir.path() + "/FILES/NEW");
    const RunResult result = board.run();
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    // An area without files has one paragraph where the filter, the table and its script would be.
    // The time 22:13 is 1700000000 to the minute.
    EXPECT_EQ(
        board.dir.read("site/area1.htm"),
        board_head("New uploads", "0 files, 0 B", true, "2023-11-14 22:13 UTC") +
            crlf({"<p>This area has no files yet.</p>", "</main>",
                  "<footer><p>File listing generated by travex " TRAVEX_VERSION ".</p></footer>",
                  "</body>", "</html>"}));
    // The console says what there was not, where the classic page's would say "done.".
    for (const char* line :
         {"Reading C:\\FILES\\NEW\\FILES.BBS...no listing: the area has no files\r\n",
          "Loading header file...no header template\r\n",
          "Loading footer file...no footer template\r\n"}) {
        EXPECT_NE(result.console.find(line), std::string::npos) << line << result.console;
    }
    EXPECT_EQ(board.run({"-I", "site/index.html", "-q"}).console, "")
        << "a quiet run that did not fail shows nothing, its summary neither";
    board.dir.write("TRVXHEAD.HTM", "<p>Welcome</p>\r\n");
    board.dir.write("TRVXFOOT.HTM", "<p>Bye</p>\r\n");
    // With both templates now in place, the run of the whole board and the run of one area must
    // each report them as loaded.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-I", "site/index.html"},
          std::vector<std::string>{"-A", "1", "-L", "-D", "one.htm"}}) {
        const std::string console = board.run(args).console;
        EXPECT_NE(console.find("Loading header file...done.\r\n"), std::string::npos) << console;
        EXPECT_NE(console.find("Loading footer file...done.\r\n"), std::string::npos) << console;
    }
}

// A page whose bytes come out as before is left as it is: same inode, same time, so that web
// caches and mirrors see no change; a changed listing replaces its area's page and the index.
TEST(WholeBoard, PagesThatComeOutTheSameAreLeftUntouched) {
    Board board;
    const auto stamp = [&](const std::string& page) {
        struct stat st {};
        EXPECT_EQ(stat((board.dir.path() + "/" + page).c_str(), &st), 0) << page;
        // The inode changes when a new file takes the page's place, and the time changes when the
        // old one is written again, so equal pairs mean that neither has happened.
        return std::make_pair(st.st_ino, st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec);
    };
    const std::vector<std::string> pages = {"site/area1.htm",  "site/area3.htm",  "site/area1.json",
                                            "site/area3.json", "site/index.html", "CLASSIC.HTM"};
    // Makes the board and the classic page of area 1 one after the other, so that one set of
    // checks covers both forms of the command.
    auto run_both = [&] {
        // Without SOURCE_DATE_EPOCH: the pages' times are their files'.
        const testing::Environment env = testing::board_env(board.dir.path());
        testing::run_travex(board.dir.path(), {"-I", "site/index.html", "-B", "/files/"}, env);
        testing::run_travex(board.dir.path(), {"-A", "1", "-D", "CLASSIC.HTM"}, env);
    };
    run_both();
    std::map<std::string, std::pair<ino_t, long>> first;
    for (const std::string& page : pages) first[page] = stamp(page);
    // Puts enough time between the runs that a page written again would show a different time even
    // where file times advance in coarse steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    run_both();
    for (const std::string& page : pages) EXPECT_EQ(stamp(page), first[page]) << page;

    // One more character in area 3's listing. Its page, its data and the index must follow, while
    // all that comes from area 1 must keep both inode and time.
    board.dir.write("LISTS/TXT.BBS", "README.TXT Read me!\n");
    run_both();
    EXPECT_NE(stamp("site/area3.htm"), first["site/area3.htm"]);
    EXPECT_NE(stamp("site/index.html"), first["site/index.html"]);
    EXPECT_NE(stamp("site/area3.json"), first["site/area3.json"]);
    EXPECT_EQ(stamp("site/area1.htm"), first["site/area1.htm"]);
    EXPECT_EQ(stamp("site/area1.json"), first["site/area1.json"]);
    EXPECT_EQ(stamp("CLASSIC.HTM"), first["CLASSIC.HTM"]);
    // A file that is no longer as the run left it is made again.
    const std::string data = board.dir.read("site/area1.json");
    // Nothing in the area has changed here, so the run can notice this only by looking at the file
    // on disk and not just at what the area is made from.
    board.dir.write("site/area1.json", "{}\n");
    run_both();
    EXPECT_EQ(board.dir.read("site/area1.json"), data);
    // Nobody holds the lock in this test, so area 5 is published and has data and a feed, while
    // area 4 still has no more than its old page.
    EXPECT_EQ(
        board.dir.pages("site"),
        (std::vector<std::string>{".travex", "all.htm", "area1.htm", "area1.json", "area1.sha256",
                                  "area1.xml", "area3.htm", "area3.json", "area3.xml", "area4.htm",
                                  "area5.htm", "area5.json", "area5.xml", "index.html",
                                  "index.json", "new.htm", "new.xml", "search-*.js", "search.htm"}))
        << "nothing left beside the pages and the board's state";
}

// Above 20,000 files the list of all files is in pages, each keyed by what it shows, so that one
// whose files did not change is not made again: a page follows each change to its own files and
// to when their areas last changed, and the others stay as they are.
TEST(WholeBoard, EachPageOfAllFilesFollowsTheChangesToTheFilesItLists) {
    Board board;
    std::string many;
    // F0.TXT to F20000.TXT alone are more than 20,000 files; areas 1 and 5 bring the total to
    // 20005.
    for (int i = 0; i < 20001; ++i) many += "F" + std::to_string(i) + ".TXT one of many\r\n";
    board.dir.write("LISTS/TXT.BBS", many);
    settle(board.dir, Board::kSettled);
    ASSERT_EQ(board.run().status, 3);  // area 4 has no listing
    // The test below counts on exactly seven pages; if the size of a page changes, the list of
    // names in `stamps` and the page numbers in `changes` have to follow.
    ASSERT_TRUE(board.dir.exists("site/all7.htm"));
    ASSERT_FALSE(board.dir.exists("site/all8.htm"));
    const auto stamps = [&board] {
        std::vector<std::pair<ino_t, long>> all;
        // Kept in page order, so that position i in the result is page i + 1 and can be compared
        // with Change::page.
        for (const char* page :
             {"all.htm", "all2.htm", "all3.htm", "all4.htm", "all5.htm", "all6.htm", "all7.htm"}) {
            struct stat st {};
            EXPECT_EQ(stat((board.dir.path() + "/site/" + page).c_str(), &st), 0) << page;
            all.emplace_back(st.st_ino, st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec);
        }
        return all;
    };
    // Sets a listing's time without touching its bytes, which lets a case change the text alone or
    // the time alone.
    const auto listed_at = [&board](const char* listing, std::int64_t seconds) {
        const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                   {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (board.dir.path() + "/LISTS/" + listing).c_str(), times, 0),
                  0);
    };
    // The pages are cut between areas: the first lists area 1, the next five area 3, which is
    // larger than a page, and the last area 5.
    const struct Change {
        const char* what;
        std::function<void()> make;
        std::size_t page;  // the one page that changes
    } changes[] = {
        {"a description, the listing's time kept",
         [&] {
             // The new text is as long as the old and the old time is put back afterwards, so
             // neither size nor time gives the change away; the text itself has to be looked at.
             board.dir.write("LISTS/LOCK.BBS", crlf({"X.ZIP y"}));
             listed_at("LOCK.BBS", Board::kSettled);
         },
         6},
        {"only the time of a listing, which updates its area",
         [&] { listed_at("LOCK.BBS", Board::kSettled + 86400); }, 6},
        {"a download counter",
         [&] {
             board.dir.write("LISTS/ARC.BBS", crlf({"PKZ204G.EXE 202574 02-01-93 [ 5] PKZIP",
                                                    "ARJ.EXE ARJ", "GONE.ZIP not uploaded"}));
         },
         0},
    };
    // The changes build on one another, so each run is compared with the one just before it and
    // not with the first.
    std::vector<std::pair<ino_t, long>> before = stamps();
    for (const Change& change : changes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        change.make();
        ASSERT_EQ(board.run().status, 3) << change.what;
        const std::vector<std::pair<ino_t, long>> after = stamps();
        // Checks both directions at once: the page named in the case must differ, and each of the
        // other six must be the very same file as before.
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i] != before[i], i == change.page) << change.what << ": page " << i + 1;
        }
        before = after;
    }
}

// --log adds every line of both channels to its file, each after its time in UTC, line ends as
// LF; the console and standard error stay as they are. A log that cannot be opened ends the run
// with 75 before anything is written.
TEST(WholeBoard, TheLogHoldsEveryLineOfBothChannelsAfterItsTime) {
    Board board;
    // A line from before, to show that the log is added to and not started again. Its date is a
    // day earlier than the time this run uses.
    board.dir.write("run.log", "2023-11-13T00:00:00Z the line of an earlier run\n");
    // A run without --log gives the console text to compare with. Its lines come out the same the
    // second time, except the summary with its count of pages and its seconds.
    const RunResult plain = board.run();
    const RunResult logged = board.run(
        {"-I", "site/index.html", "-B", "/files/", "--log", board.dir.path() + "/run.log"});
    EXPECT_EQ(logged.status, plain.status);
    EXPECT_EQ(logged.errors, plain.errors);
    const std::string log = board.dir.read("run.log");
    std::string expected = "2023-11-13T00:00:00Z the line of an earlier run\n";
    std::size_t console_lines = 0, error_lines = 0;
    // Takes the log line by line. `next` is set in the condition, and text after the last LF would
    // be left out.
    for (std::size_t at = 0, next; (next = log.find('\n', at)) != std::string::npos;
         at = next + 1) {
        const std::string line = log.substr(at, next - at);
        // The line at position 0 belongs to the earlier run and has another time.
        if (at == 0) continue;
        ASSERT_TRUE(line.starts_with("2023-11-14T22:13:20Z ")) << line;
        // The time is 20 characters long and a space follows it, so the text itself starts at 21.
        const std::string said = line.substr(21);
        EXPECT_EQ(said.find('\r'), std::string::npos) << said;
        // The prefix tells which channel a line came from: those with "travex: " must be in
        // standard error and the others in the console. The summary is left out, since its numbers
        // differ between the two runs.
        if (said.starts_with("travex: ")) {
            EXPECT_NE(logged.errors.find(said + "\n"), std::string::npos) << said;
            ++error_lines;
        } else if (!said.starts_with("Board: ")) {
            EXPECT_NE(plain.console.find(said + "\r\n"), std::string::npos) << said;
            ++console_lines;
        }
    }
    // These counts make sure that the loop really saw lines of both kinds and did not pass for
    // want of any.
    EXPECT_GT(error_lines, 2u);
    EXPECT_GT(console_lines, 10u);
    EXPECT_TRUE(log.starts_with(expected)) << "a log is added to";
    EXPECT_NE(log.find(" Board: "), std::string::npos) << "the summary too";

    const std::vector<std::string> before = board.dir.list("site");
    // Two ways for a log to fail: its directory does not exist, or the name given is itself a
    // directory.
    for (const std::string& where : {board.dir.path() + "/none/run.log", board.dir.path()}) {
        const RunResult refused = board.run({"-I", "site/index.html", "--log", where});
        EXPECT_EQ(refused.status, 75) << where;
        EXPECT_TRUE(
            refused.errors.starts_with("travex: --log " + where + ": the log cannot be opened: "))
            << refused.errors;
        // The log is opened before FILECFG.PRO is read, so a refused run has not even begun to
        // report what it reads.
        EXPECT_EQ(refused.console.find("Reading"), std::string::npos) << refused.console;
    }
    EXPECT_EQ(board.dir.list("site"), before) << "nothing is written";
}

// Two download directories of one last part get links of their own: the first area keeps the
// name, a later one takes its number after it; areas of one directory share its name.
TEST(WholeBoard, DirectoriesOfOneLastPartHaveLinksOfTheirOwn) {
    Board board;
    // Areas 1 and 3 name the same directory; areas 2 and 4 name others that end in UTILS as well.
    // On disk the three are spelled utils, Utils and UTILS, and they still count as one name.
    board.dir.write("PB/FILECFG.PRO", record("First", "C:\\L\\1.BBS", "C:\\FILES\\UTILS") +
                                          record("Other", "C:\\L\\2.BBS", "C:\\CD\\UTILS") +
                                          record("Again", "C:\\L\\3.BBS", "C:\\FILES\\UTILS") +
                                          record("Cased", "C:\\L\\4.BBS", "C:\\OLD\\UTILS"));
    board.dir.write("files/utils/ONE.ZIP", "1");
    board.dir.write("CD/Utils/TWO.ZIP", "2");
    board.dir.write("OLD/UTILS/FOUR.ZIP", "4");
    board.dir.write("L/1.BBS", "ONE.ZIP one\r\n");
    board.dir.write("L/2.BBS", "TWO.ZIP two\r\n");
    board.dir.write("L/3.BBS", "ONE.ZIP one again\r\n");
    board.dir.write("L/4.BBS", "FOUR.ZIP four\r\n");
    ASSERT_EQ(board.run().status, 0);
    const struct {
        const char* page;
        const char* link;
    } cases[] = {{"site/area1.htm", "href=\"/files/utils/ONE.ZIP\""},
                 {"site/area2.htm", "href=\"/files/Utils-2/TWO.ZIP\""},
                 {"site/area3.htm", "href=\"/files/utils/ONE.ZIP\""},
                 {"site/area4.htm", "href=\"/files/UTILS-4/FOUR.ZIP\""}};
    for (const auto& c : cases) {
        EXPECT_NE(board.dir.read(c.page).find(c.link), std::string::npos)
            << c.page << " " << c.link;
    }
}

}  // namespace
}  // namespace travex
