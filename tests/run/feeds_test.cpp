// The feeds of new files: valid Atom that a feed reader parses, newest first, only the files new
// on the run's day (not one dated after tomorrow, which stderr names), ids that stay from run to
// run, the same bytes on an unchanged board, one more entry for one more upload, nothing of an
// area a visitor may not see, and no feed at all with -N 0.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>

#include "support/fixture.h"

namespace travex {
namespace {

using testing::area_record;
using testing::RunResult;
using testing::ScratchDir;

// The day `days` from today, as a listing writes it (MM-DD-YY) and as the feed does.
std::string listed_day(int days, bool iso = false) {
    const std::time_t t = std::time(nullptr) + days * 86400L;
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, iso ? "%Y-%m-%d" : "%m-%d-%y", &utc);
    return text;
}

// The <id> lines of a feed.
std::string ids_of(const std::string& feed) {
    std::string ids;
    for (std::size_t at = 0; (at = feed.find("<id>", at)) != std::string::npos; ++at) {
        ids += feed.substr(at, feed.find('\n', at) - at) + "\n";
    }
    return ids;
}

struct Board {
    Board() {
        dir.write("PB/FILECFG.PRO", area_record("Tools", "C:\\L\\1.BBS", "C:\\F\\1") +
                                        area_record("Members", "C:\\L\\2.BBS", "C:\\F\\2", 100));
        write_listing({});
        dir.write("L/2.BBS", testing::crlf({"SECRET.ZIP " + listed_day(0) + " Members only"}));
        for (const char* file :
             {"OLD.ZIP", "RECENT.ZIP", "TODAY.ZIP", "FUTURE.ZIP", "UPLOAD.ZIP"}) {
            dir.write(std::string("F/1/") + file, file);
        }
        dir.write("site/.keep", "");
    }
    void write_listing(const std::vector<std::string>& more) {
        std::vector<std::string> lines = {"OLD.ZIP " + listed_day(-40) + " Too old",
                                          "RECENT.ZIP " + listed_day(-3) + " Three days <old>",
                                          "+ its second line",
                                          "TODAY.ZIP " + listed_day(0) + " Today's",
                                          "FUTURE.ZIP " + listed_day(400) + " A wrong clock"};
        lines.insert(lines.end(), more.begin(), more.end());
        dir.write("L/1.BBS", testing::crlf(lines));
    }
    RunResult run(const std::string& days = "30") const {
        return testing::run_travex(dir.path(), {"-I", "site/index.html", "-N", days},
                                   testing::board_env(dir.path()));
    }
    ScratchDir dir;
};

// What a feed reader makes of a feed: "error" or the titles of its entries, each with its
// category, and whether each entry has an id, a time and a link.
std::string as_read(const std::string& path) {
    const std::string script =
        "import sys, feedparser, xml.etree.ElementTree as tree\n"
        "tree.parse(sys.argv[1])\n"
        "d = feedparser.parse(sys.argv[1])\n"
        "if d.bozo: print('error', d.bozo_exception); sys.exit()\n"
        "ok = all(e.get('id') and e.get('updated') and e.get('link') for e in d.entries)\n"
        "print(d.feed.title, '|', ' '.join(e.title + '/' + e.tags[0].term for e in d.entries),\n"
        "      '|', 'complete' if ok and d.feed.get('id') and d.feed.get('author') else 'not')\n";
    const std::string command =
        "/usr/bin/python3 -c \"$(cat <<'EOF'\n" + script + "EOF\n)\" '" + path + "' 2>&1";
    const std::string out = testing::output_of(command);
    return out.substr(0, out.find_last_not_of('\n') + 1);
}

bool have_feedparser() {
    return std::system("/usr/bin/python3 -c 'import feedparser' >/dev/null 2>&1") == 0;
}

TEST(Feeds, NewFilesAsAFeedReaderReadsThem) {
    Board board;
    const RunResult first = board.run();
    ASSERT_EQ(first.status, 0) << first.errors;
    EXPECT_EQ(first.errors, "travex: area 1 (Tools): 1 file is dated more than a day after " +
                                listed_day(0, true) + " and not shown as new: FUTURE.ZIP\n");
    const std::string feed = board.dir.read("site/new.xml");
    EXPECT_EQ(feed.find("SECRET"), std::string::npos);
    EXPECT_FALSE(board.dir.exists("site/area2.xml")) << "nothing of a hidden area";
    EXPECT_NE(feed.find("<updated>" + listed_day(0, true) + "T00:00:00Z</updated>"),
              std::string::npos);
    EXPECT_NE(feed.find("<link rel=\"self\" type=\"application/atom+xml\" href=\"new.xml\"/>"),
              std::string::npos)
        << "a feed names its own place";
    EXPECT_NE(board.dir.read("site/area1.xml")
                  .find("rel=\"self\" type=\"application/atom+xml\" href=\"area1.xml\""),
              std::string::npos);
    EXPECT_NE(board.dir.read("site/area1.htm")
                  .find("<link rel=\"alternate\" type=\"application/atom+xml\" title=\"New "
                        "files\" href=\"new.xml\">"),
              std::string::npos);
    if (have_feedparser()) {
        EXPECT_EQ(as_read(board.dir.path() + "/site/new.xml"),
                  "New files | TODAY.ZIP/Tools RECENT.ZIP/Tools | complete");
        EXPECT_EQ(as_read(board.dir.path() + "/site/area1.xml"),
                  "New files in Tools | TODAY.ZIP/Tools RECENT.ZIP/Tools | complete");
    } else {
        std::cout << "not checked without python3-feedparser: that a feed reader reads them\n";
    }

    struct stat kept {};
    ASSERT_EQ(stat((board.dir.path() + "/site/new.xml").c_str(), &kept), 0);
    ASSERT_EQ(board.run().status, 0);
    struct stat now {};
    ASSERT_EQ(stat((board.dir.path() + "/site/new.xml").c_str(), &now), 0);
    EXPECT_EQ(board.dir.read("site/new.xml"), feed);
    EXPECT_TRUE(now.st_ino == kept.st_ino && now.st_mtim.tv_nsec == kept.st_mtim.tv_nsec)
        << "an unchanged feed is left as it is";

    board.write_listing({"UPLOAD.ZIP " + listed_day(0) + " Just uploaded"});
    ASSERT_EQ(board.run().status, 0);
    const std::string more = board.dir.read("site/new.xml");
    const std::string ids = ids_of(feed), more_ids = ids_of(more);
    EXPECT_EQ(std::count(more_ids.begin(), more_ids.end(), '\n'),
              std::count(ids.begin(), ids.end(), '\n') + 1);
    for (std::size_t at = ids.find('\n') + 1; at < ids.size(); at = ids.find('\n', at) + 1) {
        const std::string id = ids.substr(at, ids.find('\n', at) - at);  // each entry's
        EXPECT_NE(more_ids.find(id), std::string::npos) << id << " kept";
    }
    if (have_feedparser()) {
        EXPECT_EQ(as_read(board.dir.path() + "/site/new.xml"),
                  "New files | TODAY.ZIP/Tools UPLOAD.ZIP/Tools RECENT.ZIP/Tools | complete");
    }

    ASSERT_EQ(board.run("0").status, 0);
    EXPECT_FALSE(board.dir.exists("site/new.xml"));
    EXPECT_FALSE(board.dir.exists("site/area1.xml"));
}

}  // namespace
}  // namespace travex
