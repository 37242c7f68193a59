// The board published as one transaction: one run at a time, a record of what was published and
// only that removed, every name checked before the first write, one commit in a safe order, and
// no board emptied by one failure that all its areas share.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <thread>

#include "page/outputs.h"
#include "support/fixture.h"

namespace travex {
namespace {

using testing::crlf;
using testing::RunResult;
using testing::ScratchDir;

std::string record(const std::string& name, const std::string& listing,
                   const std::string& files = "") {
    std::string bytes(266, '\0');
    bytes.replace(0, name.size(), name);
    bytes.replace(80, listing.size(), listing);
    bytes.replace(160, files.size(), files);
    return bytes;
}

// A board of three areas, each listing files of its own download directory, and a site.
struct Site {
    Site() {
        dir.write("PB/FILECFG.PRO", record("One", "C:\\L\\1.BBS", "C:\\F\\1") +
                                        record("Two", "C:\\L\\2.BBS", "C:\\F\\2") +
                                        record("Three", "C:\\L\\3.BBS", "C:\\F\\3"));
        for (const char* n : {"1", "2", "3"}) {
            dir.write(std::string("L/") + n + ".BBS",
                      "A" + std::string(n) + ".ZIP file " + n + "\r\n");
            dir.write(std::string("F/") + n + "/A" + n + ".ZIP", "x");
        }
        dir.write("site/.keep", "");
    }
    RunResult run(std::vector<std::string> args = {"-I", "site/index.html"},
                  const testing::Environment& more = {}, const testing::Launch& how = {}) const {
        testing::Environment env = testing::board_env(dir.path());
        env["SOURCE_DATE_EPOCH"] = "1700000000";
        for (const auto& [name, value] : more) env[name] = value;
        return testing::run_travex(dir.path(), args, env, how);
    }
    // Every file of the site and what it holds; a link to a download directory, "files/<name>",
    // as "-> " and its target.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const std::string& name : dir.list("site")) {
            if (name == "files") {
                for (const std::string& link : dir.list("site/files")) {
                    // A temporary link may be put in place while the run commits.
                    std::error_code gone;
                    const std::filesystem::path target =
                        std::filesystem::read_symlink(dir.path() + "/site/files/" + link, gone);
                    if (!gone) files["files/" + link] = "-> " + target.string();
                }
            } else if (name != ".travex") {
                files[name] = dir.read("site/" + name);
            }
        }
        return files;
    }
    // Puts back a file of a snapshot.
    void put(const std::string& name, const std::string& bytes) const {
        if (!bytes.starts_with("-> ")) return dir.write("site/" + name, bytes);
        std::filesystem::create_directories(dir.path() + "/site/files");
        std::filesystem::create_directory_symlink(bytes.substr(3), dir.path() + "/site/" + name);
    }
    ScratchDir dir;
};

// The kind of a file of the site, the index's included; null for a file the board did not make.
const OutputKind* kind_in_site(const std::string& leaf) {
    return leaf == "index.html" ? &kind_of(Output::index) : output_of(leaf).kind;
}

// Every name of a file of the board that a file of the site holds in quotes (a link, a feed's
// link, a script the search loads, a piece named in the search's list) is a file that is there;
// with `down_only`, only the names of the kinds the file's own kind links down to, which the
// commit puts in place before it.
void expect_links_resolve(const Site& site, bool down_only = false) {
    const std::regex quoted("\"([A-Za-z0-9._-]+)\"");
    for (const auto& [name, bytes] : site.snapshot()) {
        const OutputKind* kind = kind_in_site(name);
        if (kind == nullptr) continue;
        for (std::sregex_iterator it(bytes.begin(), bytes.end(), quoted), end; it != end; ++it) {
            const std::string linked = (*it)[1].str();
            const OutputKind* target = kind_in_site(linked);
            if (target == nullptr || (down_only && (kind->links & bit(target->output)) == 0)) {
                continue;
            }
            EXPECT_TRUE(site.dir.exists("site/" + linked))
                << name << " links " << linked << ", which is not there";
        }
    }
}

TEST(Transaction, AFailureEveryAreaSharesLeavesTheBoardAsItWas) {
    struct Case {
        const char* what;
        std::function<void(Site&, testing::Environment&, testing::Launch&)> setup;
        int status;
    } cases[] = {
        {"the drive of the areas without its variable",
         [](Site& s, testing::Environment& env, testing::Launch&) {
             env["PROBOARD"] = s.dir.path() + "/PB";
             env["TRAVEX_DRIVE_C"] = "";
         },
         68},
        {"a full disk",
         [](Site&, testing::Environment&, testing::Launch& how) { how.file_size = 100; }, 61},
        {"a share that failed to mount: its mount point empty",
         [](Site& s, testing::Environment& env, testing::Launch&) {
             s.dir.write("EMPTY/.keep", "");
             env["PROBOARD"] = s.dir.path() + "/PB";
             env["TRAVEX_DRIVE_C"] = s.dir.path() + "/EMPTY";
         },
         68},
    };
    for (const Case& c : cases) {
        Site site;
        ASSERT_EQ(site.run().status, 0);
        const auto before = site.snapshot();
        testing::Environment env;
        testing::Launch how;
        c.setup(site, env, how);
        const RunResult result = site.run({"-I", "site/index.html"}, env, how);
        EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.console << result.errors;
        EXPECT_EQ(site.snapshot(), before) << c.what;
    }
}

TEST(Transaction, AnUnmappedDriveIsFoundBeforeAnyPage) {
    Site site;
    site.dir.write("PB/FILECFG.PRO",
                   record("One", "C:\\L\\1.BBS", "C:\\F\\1") + record("Two", "Q:\\L\\2.BBS"));
    const RunResult result = site.run();
    EXPECT_EQ(result.status, 68);
    EXPECT_EQ(result.errors,
              "travex: drive Q: of area 2 is not mapped; set TRAVEX_DRIVE_Q to its Linux "
              "directory\n");
    EXPECT_EQ(site.dir.list("site"), std::vector<std::string>{".keep"});
}

TEST(Transaction, NamesTheBoardKeepsAndNamesThatAreOneFileAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string listing;  // the first area's listing, when not empty
    } cases[] = {
        {"an index named like an all-files page", {"-I", "site/all2.htm"}, ""},
        {"an index named like the state directory", {"-I", "site/.travex"}, ""},
        {"a listing named like an all-files page", {"-I", "site/index.html"}, "C:\\SITE\\ALL3.HTM"},
        {"an index that a first run would write as an area page",
         {"-I", "site/AREA1.HTM", "-N", "0"},
         ""},
        {"an index whose 8+3 form is the new files' page", {"-I", "site/new.html"}, ""},
    };
    for (const Case& c : cases) {
        Site site;
        if (!c.listing.empty()) {
            site.dir.write("PB/FILECFG.PRO", record("One", c.listing, "C:\\F\\1"));
            site.dir.write("site/all3.htm", "A1.ZIP the listing\r\n");
        }
        const auto before = site.snapshot();
        const RunResult result = site.run(c.args);
        EXPECT_EQ(result.status, 55) << c.what << "\n" << result.errors;
        EXPECT_EQ(site.snapshot(), before) << c.what;
    }
}

// search.htm is one of the run's pages like any other: no link, spelling or index takes its place.
TEST(Transaction, TheSearchPageIsCheckedAsEveryOtherPage) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void(const std::string&)> setup;  // given the tree's path
    } cases[] = {
        {"search.htm a link to FILECFG.PRO",
         {"-I", "site/index.html"},
         [](const std::string& tree) {
             ASSERT_EQ(symlink("../PB/FILECFG.PRO", (tree + "/site/search.htm").c_str()), 0);
         }},
        {"search.htm a link to a file no run made",
         {"-I", "site/index.html"},
         [](const std::string& tree) {
             ASSERT_EQ(symlink("../outside.txt", (tree + "/site/search.htm").c_str()), 0);
         }},
        {"search.htm a directory",
         {"-I", "site/index.html"},
         [](const std::string& tree) {
             ASSERT_EQ(mkdir((tree + "/site/search.htm").c_str(), 0755), 0);
         }},
        {"the index named search.htm", {"-I", "site/search.htm"}, [](const std::string&) {}},
        {"the index named SEARCH.HTM", {"-I", "site/SEARCH.HTM"}, [](const std::string&) {}},
        {"the index named files", {"-I", "site/files"}, [](const std::string&) {}},
    };
    for (const Case& c : cases) {
        Site site;
        site.dir.write("outside.txt", "the sysop's own\r\n");
        c.setup(site.dir.path());
        const std::string filecfg = site.dir.read("PB/FILECFG.PRO");
        const std::vector<std::string> before = site.dir.list("site");
        const RunResult result = site.run(c.args);
        EXPECT_EQ(result.status, 55) << c.what << "\n" << result.errors;
        EXPECT_TRUE(result.errors.starts_with("travex: ")) << c.what;
        EXPECT_EQ(site.dir.read("PB/FILECFG.PRO"), filecfg) << c.what;
        EXPECT_EQ(site.dir.read("outside.txt"), "the sysop's own\r\n") << c.what;
        std::vector<std::string> after = site.dir.list("site");
        std::erase(after, ".travex");
        EXPECT_EQ(after, before) << c.what;
    }
}

// Whatever became of the manifest, an area hidden from the visitor or taken out of FILECFG.PRO
// loses every file of its own and every piece of the search that holds its files; the other
// areas, the sysop's own files and a failed area's files stay.
TEST(Transaction, AnAreaThatGoesTakesEveryFileOfItsOwnWithoutAManifest) {
    struct Case {
        const char* what;
        const char* manifest;  // nullptr: removed
        bool hidden;           // else taken out of FILECFG.PRO
    } cases[] = {
        {"no manifest, area 3 hidden", nullptr, true},
        {"an empty manifest, area 3 taken out", "", false},
        {"a manifest of garbage, area 3 hidden", "\x01\x02 not a manifest\n", true},
        {"a manifest of another format, area 3 taken out", "travex manifest 9\npage area3.htm\n",
         false},
    };
    for (const Case& c : cases) {
        Site site;
        ASSERT_EQ(site.run().status, 0) << c.what;
        ASSERT_TRUE(site.dir.exists("site/area3.sha256"));
        site.dir.write("site/notes.txt", "the sysop's own\r\n");
        if (c.manifest == nullptr) {
            ASSERT_EQ(unlink((site.dir.path() + "/site/.travex/manifest").c_str()), 0);
        } else {
            site.dir.write("site/.travex/manifest", c.manifest);
        }
        std::string third = record("Three", "C:\\L\\3.BBS", "C:\\F\\3");
        third[240] = 100;  // area 3 now asks for level 100
        site.dir.write("PB/FILECFG.PRO", record("One", "C:\\L\\1.BBS", "C:\\F\\1") +
                                             record("Two", "C:\\L\\2.BBS", "C:\\F\\2") +
                                             (c.hidden ? third : ""));
        // Area 2 fails this run: it keeps what it has.
        const int holder = testing::hold_write_lock(site.dir.path() + "/L/2.BBS");
        const RunResult result = site.run();
        testing::release_lock(holder);
        EXPECT_EQ(result.status, 3) << c.what << "\n" << result.errors;
        for (const auto& [name, bytes] : site.snapshot()) {
            EXPECT_FALSE(name.starts_with("area3")) << c.what << ": " << name << " stays";
            if (name.starts_with("search-")) {
                EXPECT_EQ(bytes.find("A3.ZIP"), std::string::npos) << c.what << ": " << name;
                EXPECT_EQ(bytes.find("a3.zip"), std::string::npos) << c.what << ": " << name;
            }
        }
        for (const char* kept :
             {"area1.htm", "area1.json", "area1.sha256", "area1.xml", "area2.htm", "area2.json",
              "area2.sha256", "area2.xml", "notes.txt"}) {
            EXPECT_TRUE(site.dir.exists(std::string("site/") + kept)) << c.what << ": " << kept;
        }
        std::size_t pieces = 0;
        for (const auto& [name, bytes] : site.snapshot()) pieces += name.starts_with("search-");
        EXPECT_GT(pieces, 0u);
        const std::string search = site.dir.read("site/search.htm");
        for (const auto& [name, bytes] : site.snapshot()) {
            if (name.starts_with("search-")) {
                EXPECT_NE(search.find(name), std::string::npos)
                    << c.what << ": " << name << " is named by no search page";
            }
        }
        expect_links_resolve(site);
    }
}

TEST(Transaction, TheIndexIsLinkedByTheNameItIsWrittenUnder) {
    Site site;
    site.dir.write("site/INDEX.HTM", "an earlier index\r\n");
    ASSERT_EQ(site.run({"-I", "site/index.html"}).status, 0);
    EXPECT_FALSE(site.dir.exists("site/index.html"));
    EXPECT_NE(site.dir.read("site/INDEX.HTM").find("area1.htm"), std::string::npos);
    EXPECT_NE(site.dir.read("site/area1.htm").find("href=\"INDEX.HTM\""), std::string::npos);
    expect_links_resolve(site);
}

// What one run published and the next does not goes: the pages of all files beyond the new
// count, whatever their numbers, and the page of an area taken out of FILECFG.PRO; never a file
// no run wrote, whatever the manifest is made to say.
TEST(Transaction, OnlyWhatAnEarlierRunPublishedIsRemoved) {
    Site site;
    std::string many;
    for (int i = 0; i < 35000; ++i) many += "F" + std::to_string(i) + ".ZIP one of many\r\n";
    site.dir.write("L/1.BBS", many);
    ASSERT_EQ(site.run().status, 0);
    ASSERT_TRUE(site.dir.exists("site/all7.htm"));
    std::filesystem::remove(site.dir.path() + "/site/all3.htm");
    site.dir.write("L/1.BBS", "A1.ZIP file 1\r\n");
    site.dir.write("PB/FILECFG.PRO", record("One", "C:\\L\\1.BBS", "C:\\F\\1") +
                                         record("Two", "C:\\L\\2.BBS", "C:\\F\\2"));
    site.dir.write("site/notes.txt", "the sysop's own\r\n");
    site.dir.write("outside.txt", "not the site's\r\n");
    const std::string manifest = site.dir.read("site/.travex/manifest");
    site.dir.write("site/.travex/manifest", manifest +
                                                "page ../outside.txt\npage notes.txt\npage " +
                                                site.dir.path() + "/outside.txt\n");
    ASSERT_EQ(site.run().status, 0);
    EXPECT_EQ(
        site.dir.pages("site"),
        (std::vector<std::string>{".keep", ".travex", "all.htm", "area1.htm", "area1.json",
                                  "area1.sha256", "area1.xml", "area2.htm", "area2.json",
                                  "area2.sha256", "area2.xml", "files", "index.html", "index.json",
                                  "new.htm", "new.xml", "notes.txt", "search-*.js", "search.htm"}));
    EXPECT_EQ(site.dir.list("site/files"), (std::vector<std::string>{"1", "2"}))
        << "the link of area 3's directory goes with the area";
    EXPECT_TRUE(site.dir.exists("outside.txt"));
    expect_links_resolve(site);
}

TEST(Transaction, AFailedAreaKeepsItsPageAndItsRow) {
    Site site;
    ASSERT_EQ(site.run().status, 0);
    const std::string page = site.dir.read("site/area2.htm");
    const int holder = testing::hold_write_lock(site.dir.path() + "/L/2.BBS");
    site.dir.write("F/1/B1.ZIP", "new");
    site.dir.write("L/1.BBS", "A1.ZIP file 1\r\nB1.ZIP a new file\r\n");
    const RunResult result = site.run();
    testing::release_lock(holder);
    EXPECT_EQ(result.status, 3) << result.errors;
    EXPECT_EQ(site.dir.read("site/area2.htm"), page);
    EXPECT_TRUE(std::regex_search(
        site.dir.read("site/index.html"),
        std::regex("<a href=\"area2.htm\">Two</a> <small class=\"missing\">not updated since "
                   "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2} UTC: Permission denied</small>"
                   "</td><td class=\"n\">1</td>")))
        << "the row of the last page, with why it is not new";
    const std::string all = site.dir.read("site/all.htm");
    EXPECT_NE(all.find("B1.ZIP"), std::string::npos);
    EXPECT_EQ(all.find("A2.ZIP"), std::string::npos);
    EXPECT_NE(all.find("Not in this list: the files of area 2 Two"), std::string::npos);
    expect_links_resolve(site);
    ASSERT_EQ(site.run().status, 0) << "the area comes back when it can be read";
    EXPECT_EQ(site.dir.read("site/index.html").find("not updated since"), std::string::npos);
}

TEST(Transaction, WhatAKilledRunLeftIsSweptAway) {
    Site site;
    site.dir.write("site/.travex-123-456.tmp", "a killed run's");
    site.dir.write("site/.travex-notes.tmp", "the sysop's own");
    site.dir.write("site/.travex/.travex-7-8.tmp", "a killed run's");
    ASSERT_EQ(site.run().status, 0);
    EXPECT_FALSE(site.dir.exists("site/.travex-123-456.tmp"));
    EXPECT_FALSE(site.dir.exists("site/.travex/.travex-7-8.tmp"));
    EXPECT_TRUE(site.dir.exists("site/.travex-notes.tmp"));
}

// One run at a time per directory: a run that finds another publishing there waits for it, and
// ends with 4 when it waited long enough.
TEST(Transaction, OneRunAtATimePublishesIntoADirectory) {
    Site site;
    const int held = open((site.dir.path() + "/site").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-I", "site/index.html"},
          std::vector<std::string>{"-A", "1", "-D", "site/one.htm"}}) {
        const RunResult busy = site.run(args, {{"TRAVEX_LOCK_WAIT", "1"}});
        EXPECT_EQ(busy.status, 4) << args[0];
        EXPECT_NE(busy.errors.find("another run of travex is publishing into "), std::string::npos)
            << busy.errors;
        EXPECT_EQ(site.dir.list("site"), std::vector<std::string>{".keep"}) << args[0];
    }
    const std::string console = site.dir.path() + "/.console";
    testing::Environment env = testing::board_env(site.dir.path());
    const int pid = testing::start_travex(site.dir.path(), {"-I", "site/index.html"}, env, console);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(site.dir.list("site"), std::vector<std::string>{".keep"}) << "the run waits";
    close(held);
    const RunResult waited = testing::wait_travex(pid, console, 30);
    EXPECT_EQ(waited.status, 0);
    EXPECT_TRUE(site.dir.exists("site/index.html"));
}

// A run stopped once pages are written out and before they are put in place, by a signal it
// can see and by one it cannot: the old board stays, and what a killed run left goes with the next
// run.
TEST(Transaction, ARunStoppedBeforeItsCommitLeavesTheOldBoard) {
    for (const int signal_number : {SIGTERM, SIGKILL}) {
        Site site;
        ASSERT_EQ(site.run().status, 0);
        site.dir.write("L/1.BBS", "A1.ZIP file 1, changed\r\n");
        const auto before = site.snapshot();
        const std::string third = site.dir.path() + "/L/3.BBS";
        const std::string listing = site.dir.read("L/3.BBS");
        const std::string console = site.dir.path() + "/.console";
        int pid = 0;
        {
            const testing::SlowListing slow(third);
            pid = testing::start_travex(site.dir.path(), {"-I", "site/index.html"},
                                        testing::board_env(site.dir.path()), console);
            // The run waits for the third area's listing, the first area's new page written out.
            ASSERT_TRUE(testing::wait_for_open(pid, slow.device()));
            kill(pid, signal_number);
            testing::wait_travex(pid, console, 20);
        }
        std::size_t left = 0;
        const auto after = site.snapshot();
        for (const auto& [name, bytes] : after) left += name.starts_with(".travex-");
        EXPECT_EQ(left > 0, signal_number == SIGKILL) << "only a killed run leaves temporary files";
        for (const auto& [name, bytes] : before) {
            EXPECT_EQ(after.contains(name) ? after.at(name) : "(none)", bytes)
                << name << ", " << signal_number;
        }
        unlink(third.c_str());
        site.dir.write("L/3.BBS", listing);
        ASSERT_EQ(site.run().status, 0);
        EXPECT_EQ(site.snapshot().size(), before.size()) << "swept";
        EXPECT_TRUE(site.dir.list("site/.travex") ==
                    (std::vector<std::string>{"contents", "digests", "manifest"}));
        EXPECT_NE(site.dir.read("site/area1.htm").find("changed"), std::string::npos);
        expect_links_resolve(site);
    }
}

// A board whose pages would come out as they are is not rendered at all: no page is opened. Any
// change to what a page is made of, or to the page itself, is seen.
TEST(Transaction, AnUnchangedBoardIsNotRenderedAndEveryChangeIsSeen) {
    Site site;
    ASSERT_EQ(site.run().status, 0);
    const auto first = site.snapshot();
    if (access("/usr/bin/strace", X_OK) == 0) {
        const std::string log = site.dir.path() + "/opens.txt";
        testing::Launch traced_by;
        traced_by.wrapper = {"/usr/bin/strace", "-f", "-o", log, "-e", "trace=openat"};
        // LeakSanitizer, in the sanitizers' build, cannot work in a process that is traced.
        const RunResult traced =
            site.run({"-I", "site/index.html"}, {{"ASAN_OPTIONS", "detect_leaks=0"}}, traced_by);
        ASSERT_EQ(traced.status, 0);
        const std::string opens = site.dir.read("opens.txt");
        EXPECT_EQ(opens.find("O_TMPFILE"), std::string::npos) << "no page was opened";
        EXPECT_EQ(opens.find(site.dir.path() + "/site/area"), std::string::npos);
    } else {
        std::cout << "not checked without strace: that no page is opened\n";
    }
    EXPECT_EQ(site.snapshot(), first);

    site.dir.write("site/area2.htm", "edited by hand\r\n");
    ASSERT_EQ(site.run().status, 0);
    EXPECT_EQ(site.snapshot(), first) << "a page that is not the file recorded is written again";

    const timespec later[2] = {{1800000000, 0}, {1800000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (site.dir.path() + "/F/1/A1.ZIP").c_str(), later, 0), 0);
    ASSERT_EQ(site.run().status, 0);
    EXPECT_NE(site.dir.read("site/area1.htm"), first.at("area1.htm")) << "its file changed";
    EXPECT_EQ(site.dir.read("site/area2.htm"), first.at("area2.htm"));

    site.dir.write("TRVXFOOT.HTM", "<p>the board's own foot</p>\r\n");
    ASSERT_EQ(site.run().status, 0);
    for (const char* page :
         {"site/area1.htm", "site/area2.htm", "site/area3.htm", "site/all.htm", "site/new.htm"}) {
        EXPECT_TRUE(site.dir.read(page).ends_with("<p>the board's own foot</p>\r\n")) << page;
    }
}

// A run stopped at each step of its commit, by SIGTERM and by SIGKILL: strace holds every rename
// back a little, so that the run can be stopped after any number of pages are in place. Every
// page is then the old one or the new one, no file links one that is not there, and no page put
// in place by the run that hid area 3 links it. The new board has files that first appear in it:
// a new area's, and the new files' page and feeds, which the old board, made with -N 0, had not.
TEST(Transaction, ARunStoppedAtEachStepOfItsCommitLeavesOldOrNewPages) {
    if (access("/usr/bin/strace", X_OK) != 0) {
        std::cout << "skipped: no strace (install strace)\n";
        GTEST_SKIP() << "skipped: no strace";
    }
    Site site;
    ASSERT_EQ(site.run({"-I", "site/index.html", "-N", "0"}).status, 0);
    const auto old_pages = site.snapshot();
    ASSERT_FALSE(old_pages.contains("new.htm"));
    const std::string old_manifest = site.dir.read("site/.travex/manifest");
    std::string hidden = record("Three", "C:\\L\\3.BBS", "C:\\F\\3");
    hidden[240] = 100;  // area 3 now asks for level 100
    site.dir.write("PB/FILECFG.PRO", record("One", "C:\\L\\1.BBS", "C:\\F\\1") +
                                         record("Two", "C:\\L\\2.BBS", "C:\\F\\2") + hidden +
                                         record("Four", "C:\\L\\4.BBS", "C:\\F\\4"));
    site.dir.write("L/1.BBS", "A1.ZIP file 1, changed\r\n");
    site.dir.write("L/2.BBS", "A2.ZIP file 2, changed\r\n");
    site.dir.write("L/4.BBS", "A4.ZIP file 4, new\r\n");
    site.dir.write("F/4/A4.ZIP", "x");
    const auto restore = [&] {
        for (const auto& [name, bytes] : site.snapshot())
            unlink((site.dir.path() + "/site/" + name).c_str());
        for (const auto& [name, bytes] : old_pages) site.put(name, bytes);
        site.dir.write("site/.travex/manifest", old_manifest);
    };
    ASSERT_EQ(site.run().status, 0);
    const auto new_pages = site.snapshot();
    std::size_t changed = 0;  // the pages that wait for the commit
    for (const auto& [name, bytes] : new_pages) {
        changed += !old_pages.contains(name) || old_pages.at(name) != bytes;
    }
    ASSERT_GE(changed, 3u);
    for (const int signal_number : {SIGTERM, SIGKILL}) {
        for (std::size_t in_place = 0;; ++in_place) {
            restore();
            const std::string console = site.dir.path() + "/.console";
            testing::Environment env = testing::board_env(site.dir.path());
            env["SOURCE_DATE_EPOCH"] = "1700000000";
            testing::Launch traced;
            traced.wrapper = {"/usr/bin/strace",
                              "-f",
                              "-o",
                              "/dev/null",
                              "-e",
                              "trace=renameat,renameat2",
                              "-e",
                              "inject=renameat,renameat2:delay_enter=100000"};
            const int tracer = testing::start_travex(site.dir.path(), {"-I", "site/index.html"},
                                                     env, console, traced);
            // The run is the tracer's child; its pages wait under temporary names, then go in
            // place one rename at a time.
            int run = 0;
            std::size_t waiting = 0;
            for (int i = 0; i < 1000; ++i) {
                std::ifstream children("/proc/" + std::to_string(tracer) + "/task/" +
                                       std::to_string(tracer) + "/children");
                if (run == 0) children >> run;
                std::size_t temporaries = 0;
                for (const auto& [name, bytes] : site.snapshot())
                    temporaries +=
                        name.starts_with(".travex-") || name.starts_with("files/.travex-");
                waiting = std::max(waiting, temporaries);
                if (waiting == changed && temporaries + in_place <= changed) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_GT(run, 0);
            kill(run, signal_number);
            testing::wait_travex(tracer, console, 20);
            for (const auto& [name, bytes] : site.snapshot()) {
                if (name.starts_with(".travex-") || name.starts_with("files/.travex-")) continue;
                const auto was = old_pages.find(name);
                const auto is = new_pages.find(name);
                EXPECT_TRUE((was != old_pages.end() && was->second == bytes) ||
                            (is != new_pages.end() && is->second == bytes))
                    << name << " is neither the old page nor the new, after " << in_place
                    << " renames and signal " << signal_number;
                if (is != new_pages.end() && is->second == bytes) {
                    EXPECT_EQ(bytes.find("area3.htm"), std::string::npos) << name;
                }
            }
            expect_links_resolve(site, true);
            if (in_place == changed) break;
        }
    }
    ASSERT_EQ(site.run().status, 0);
    EXPECT_EQ(site.snapshot(), new_pages) << "the next run sweeps what the killed ones left";
}

}  // namespace
}  // namespace travex
