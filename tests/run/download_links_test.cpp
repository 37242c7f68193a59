// The links a board without a base URL serves its download directories through: each area's
// files reached from its own pages, names that two directories of one last part do not share,
// and links that go with their area.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace travex {
namespace {

namespace fs = std::filesystem;
using testing::area_record;
using testing::ScratchDir;

// Three areas: two whose directories end in the same name, in another case too, and one whose
// directory lies in the site.
struct LinkedBoard {
    // Areas one and two end in the same last part but lie in different directories, and each
    // listing names a different file, so a mixed-up link shows as wrong bytes. On disk the second
    // directory is B/Utils while the configuration says UTILS, so the run must find it in another
    // case.
    LinkedBoard() {
        config(0);
        dir.write("L/1.BBS", "ONE.ZIP the first area's\r\n");
        dir.write("L/2.BBS", "TWO.ZIP the second area's\r\n");
        dir.write("L/3.BBS", "SITE.ZIP in the site\r\n");
        dir.write("A/UTILS/ONE.ZIP", "one");
        dir.write("B/Utils/TWO.ZIP", "two");
        dir.write("site/dl/games/SITE.ZIP", "site");
    }
    // Rewrites the configuration alone: listings, files and whatever an earlier run left in the
    // site stay. Level 0 leaves area two published and 100 hides it, but the site follows at the
    // next run.
    void config(unsigned second_level) {
        dir.write("PB/FILECFG.PRO",
                  area_record("One", "C:\\L\\1.BBS", "C:\\A\\UTILS") +
                      area_record("Two", "C:\\L\\2.BBS", "C:\\B\\UTILS", second_level) +
                      area_record("Three", "C:\\L\\3.BBS", "C:\\SITE\\DL\\GAMES"));
    }
    // The extra arguments go after -I, so a test can add -B or --server-config to an ordinary
    // index run.
    testing::RunResult run(std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"-I", "site/index.html"};
        args.insert(args.end(), more.begin(), more.end());
        return testing::run_travex(dir.path(), args, testing::board_env(dir.path()));
    }
    // The file an area page's one download link leads to, from the site, as a browser given
    // file:// or a server that follows links would find it.
    std::string href(int area) const {
        // Takes the first link on the page that ends in .zip, in any case, and gives an empty
        // string when there is none.
        const std::string page = dir.read("site/area" + std::to_string(area) + ".htm");
        std::smatch found;
        const std::regex link("<a href=\"([^\"]+\\.zip)\"", std::regex::icase);
        return std::regex_search(page, found, link) ? found[1].str() : "";
    }
    ScratchDir dir;
};

TEST(DownloadLinks, EachAreaServesItsOwnFilesThroughItsOwnLink) {
    LinkedBoard board;
    ASSERT_EQ(board.run().status, 0);
    EXPECT_EQ(board.href(1), "files/UTILS/ONE.ZIP");
    EXPECT_EQ(board.href(2), "files/Utils-2/TWO.ZIP") << "the same last part, in any case";
    EXPECT_EQ(board.href(3), "dl/games/SITE.ZIP") << "a directory in the site needs no link";
    // Reading through the site follows the link on disk, so a right name that points to the wrong
    // directory fails too: area 1 must give "one", not "two".
    for (const auto& [area, bytes] :
         std::vector<std::pair<int, std::string>>{{1, "one"}, {2, "two"}, {3, "site"}}) {
        EXPECT_EQ(board.dir.read("site/" + board.href(area)), bytes) << "area " << area;
    }
    EXPECT_EQ(board.dir.list("site/files"), (std::vector<std::string>{"UTILS", "Utils-2"}));

    // This link lies among the run's own and leads to the parent of area one's directory. The run
    // with -B must remove UTILS and Utils-2 yet keep it, so being a symlink in site/files is not
    // reason enough to be removed.
    fs::create_directory_symlink(board.dir.path() + "/A", board.dir.path() + "/site/files/mine");
    const testing::RunResult mapped = board.run({"-B", "/f/"});
    ASSERT_EQ(mapped.status, 0) << mapped.errors;
    EXPECT_EQ(board.href(1), "/f/UTILS/ONE.ZIP");
    EXPECT_EQ(board.href(2), "/f/Utils-2/TWO.ZIP") << "each directory has a prefix of its own";
    EXPECT_EQ(board.dir.list("site/files"), (std::vector<std::string>{"mine"}))
        << "with a base URL the site keeps no links of its own, and the sysop's stay";
}

TEST(DownloadLinks, ALinkGoesWithItsAreaAndFollowsItsDirectory) {
    LinkedBoard board;
    ASSERT_EQ(board.run().status, 0);
    board.config(100);  // area 2 is now for level 100
    ASSERT_EQ(board.run().status, 0);
    EXPECT_EQ(board.dir.list("site/files"), (std::vector<std::string>{"UTILS"}))
        << "a hidden area's files are not reachable through the site";
    EXPECT_FALSE(board.dir.exists("site/area2.htm"));

    // The new directory ends in UTILS as the old one did, so the link keeps its name and an
    // existing UTILS must be pointed from A/UTILS to C/UTILS.
    board.dir.write("C/UTILS/ONE.ZIP", "moved");
    board.dir.write("PB/FILECFG.PRO", area_record("One", "C:\\L\\1.BBS", "C:\\C\\UTILS"));
    ASSERT_EQ(board.run().status, 0);
    EXPECT_EQ(board.dir.read("site/" + board.href(1)), "moved");
    EXPECT_EQ(fs::read_symlink(board.dir.path() + "/site/files/UTILS"),
              board.dir.path() + "/C/UTILS");
}

TEST(DownloadLinks, WhatTheBoardDidNotMakeUnderItsNameStopsTheRun) {
    // First a plain file stands where the directory of links belongs, then one stands where area
    // one's link belongs. Each case needs a new board, since the first leaves a file where the
    // second needs a directory.
    for (const char* made : {"site/files", "site/files/UTILS"}) {
        LinkedBoard board;
        board.dir.write(made, "the sysop's own\r\n");
        const testing::RunResult result = board.run();
        EXPECT_EQ(result.status, 55) << made;
        EXPECT_NE(result.errors.find("remove it"), std::string::npos) << result.errors;
        EXPECT_EQ(board.dir.read(made), "the sysop's own\r\n");
        EXPECT_FALSE(board.dir.exists("site/index.html")) << made;
    }
}

TEST(DownloadLinks, TheServersLinesMapWhatARunWouldPublishAndWriteNothing) {
    LinkedBoard board;
    board.config(100);  // area 2 is for level 100
    const testing::RunResult nginx = board.run({"--server-config", "nginx", "-B", "/f/"});
    EXPECT_EQ(nginx.status, 0) << nginx.errors;
    EXPECT_EQ(nginx.errors, "");
    const std::string dir = board.dir.path();
    // Both paths end in a slash because nginx puts the alias in place of the matched prefix:
    // /f/UTILS/ONE.ZIP becomes A/UTILS/ONE.ZIP under the board's directory.
    EXPECT_NE(nginx.console.find("location ^~ \"/f/UTILS/\" { alias \"" + dir + "/A/UTILS/\"; }"),
              std::string::npos)
        << nginx.console;
    // With a base URL even the directory inside the site gets a prefix, named by its last part as
    // it is spelled on disk.
    EXPECT_NE(nginx.console.find("\"/f/games/\" { alias \"" + dir + "/site/dl/games/\""),
              std::string::npos);
    EXPECT_EQ(nginx.console.find("B/Utils"), std::string::npos) << "a hidden area's directory";
    EXPECT_NE(nginx.console.find("location ^~ /.travex/ { return 404; }"), std::string::npos);
    const testing::RunResult apache = board.run({"--server-config=apache", "-B", "/f/"});
    EXPECT_EQ(apache.status, 0);
    EXPECT_NE(apache.console.find("Alias \"/f/UTILS/\" \"" + dir + "/A/UTILS/\"\n<Directory \"" +
                                  dir + "/A/UTILS\">"),
              std::string::npos)
        << apache.console;
    // The site holds just the download directory made by the fixture: no index and no files
    // directory.
    EXPECT_EQ(board.dir.list("site"), (std::vector<std::string>{"dl"})) << "nothing is written";

    // In turn: a server name that is not known, a run for one area with -A in place of an index,
    // and the option without its value.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--server-config", "iis", "-I", "site/index.html"},
          {"--server-config", "nginx", "-A", "1"},
          {"--server-config"}}) {
        // Calls the program directly because the board's own run adds -I, which would spoil the
        // case that has -A alone.
        const testing::RunResult result =
            testing::run_travex(board.dir.path(), wrong, testing::board_env(board.dir.path()));
        EXPECT_EQ(result.status, 2) << wrong.back();
        EXPECT_NE(result.errors.find("travex: --server-config"), std::string::npos)
            << result.errors;
    }
}

}  // namespace
}  // namespace travex
