// The checksums of a board's files: sha256sum -c passes with each area's checksum file, and the
// area's data gives the same digests and links as its page; a file is
// read once, and again only when it changed, even by cp -p; a store that is damaged or is
// another board's is not believed; a FIFO a listing names never holds the run up; an area a
// visitor may not see has no checksums.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "digest/digest_store.h"
#include "host/fd.h"
#include "host/regular_files.h"
#include "run/digests.h"
#include "support/fixture.h"

namespace travex {
namespace {

using testing::area_record;
using testing::RunResult;
using testing::ScratchDir;

struct Board {
    Board() {
        dir.write("PB/FILECFG.PRO", area_record("Tools", "C:\\L\\1.BBS", "C:\\F\\1") +
                                        area_record("Members", "C:\\L\\2.BBS", "C:\\F\\2", 100));
        dir.write("L/1.BBS", testing::crlf({"A.ZIP Alpha", "B.ZIP Beta", "PIPE.ZIP A FIFO"}));
        dir.write("L/2.BBS", testing::crlf({"SECRET.ZIP Not for visitors"}));
        dir.write("F/1/A.ZIP", "alpha bytes");
        dir.write("F/1/B.ZIP", "beta bytes");
        dir.write("F/2/SECRET.ZIP", "secret");
        if (mkfifo((dir.path() + "/F/1/PIPE.ZIP").c_str(), 0644) != 0) std::abort();
        dir.write("site/.keep", "");
    }
    RunResult run(const testing::Launch& how = {}) const {
        testing::Environment env = testing::board_env(dir.path());
        env["ASAN_OPTIONS"] = "detect_leaks=0";  // LeakSanitizer cannot work in a traced process
        return testing::run_travex(dir.path(), {"-I", "site/index.html"}, env, how);
    }
    // Whether `sha256sum -c` passes on the area's checksum file in its download directory.
    bool sums_check() const {
        const std::string command = "cd '" + dir.path() + "/F/1' && sha256sum --quiet -c '" +
                                    dir.path() + "/site/area1.sha256' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    // The run, traced: which of the area's files it opened.
    std::string opened() const {
        const std::string log = dir.path() + "/opens.txt";
        testing::Launch traced;
        traced.wrapper = {"/usr/bin/strace", "-f", "-o", log, "-e", "trace=openat"};
        EXPECT_EQ(run(traced).status, 0);
        std::string names;
        const std::string opens = dir.read("opens.txt");
        for (const char* file : {"A.ZIP", "B.ZIP"}) {
            // Opened by its name in the directory the run holds open, without blocking.
            if (opens.find("\"" + std::string(file) + "\", O_RDONLY|O_NOCTTY|O_NONBLOCK") !=
                std::string::npos) {
                names += names.empty() ? file : std::string(" ") + file;
            }
        }
        return names.empty() ? "-" : names;
    }
    ScratchDir dir;
};

TEST(Digests, EachFileIsReadOnceAndSha256sumChecksThem) {
    Board board;
    const RunResult first = board.run();
    ASSERT_EQ(first.status, 0) << first.errors;
    EXPECT_NE(first.console.find("Hashing 2 files...done."), std::string::npos) << first.console;
    EXPECT_TRUE(board.sums_check());
    const std::string sums = board.dir.read("site/area1.sha256");
    EXPECT_NE(sums.find("  A.ZIP\n"), std::string::npos);
    EXPECT_EQ(sums.find("PIPE.ZIP"), std::string::npos) << "a FIFO gets no digest";
    EXPECT_FALSE(board.dir.exists("site/area2.sha256")) << "nothing of a hidden area";
    const std::string a_sum = sums.substr(0, sums.find("  A.ZIP\n"));
    EXPECT_NE(board.dir.read("site/area1.htm").find("title=\"SHA-256 " + a_sum + "\">"),
              std::string::npos)
        << "the page's row offers the digest";
    const std::string page = board.dir.read("site/area1.htm");
    const std::size_t link = page.rfind("href=\"", page.find("\">A.ZIP</a>")) + 6;
    const std::string href = page.substr(link, page.find('"', link) - link);
    const std::string json = board.dir.read("site/area1.json");
    EXPECT_NE(json.find("{\"name\": \"A.ZIP\", \"url\": \"" + href + "\""), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"sha256\": \"" + a_sum + "\"}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"missing\": false, \"sha256\": null}"), std::string::npos)
        << "the FIFO has none\n"
        << json;
    EXPECT_FALSE(board.dir.exists("site/area2.json"));
    EXPECT_EQ(board.dir.read("site/index.json").find("Members"), std::string::npos);

    const std::string store = board.dir.path() + "/site/.travex/digests";
    struct stat kept {};
    ASSERT_EQ(stat(store.c_str(), &kept), 0);
    const RunResult again = board.run();
    EXPECT_EQ(again.console.find("Hashing"), std::string::npos) << again.console;
    struct stat now {};
    ASSERT_EQ(stat(store.c_str(), &now), 0);
    EXPECT_TRUE(now.st_ino == kept.st_ino && now.st_mtim.tv_nsec == kept.st_mtim.tv_nsec)
        << "an unchanged board leaves its store as it is";
    EXPECT_EQ(board.dir.read("site/area1.sha256"), sums);
    if (access("/usr/bin/strace", X_OK) != 0) {
        std::cout << "not checked without strace: that an unchanged file is not read\n";
        return;
    }
    EXPECT_EQ(board.opened(), "-");

    // Same size, same time of last write, other bytes: only its time of change tells.
    board.dir.write("other", "ALPHA BYTES");
    const std::string a = board.dir.path() + "/F/1/A.ZIP";
    struct stat st {};
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, (board.dir.path() + "/other").c_str(), times, 0), 0);
    ASSERT_EQ(std::system(("cp -p '" + board.dir.path() + "/other' '" + a + "'").c_str()), 0);
    EXPECT_EQ(board.opened(), "A.ZIP");
    EXPECT_NE(board.dir.read("site/area1.sha256"), sums);
    EXPECT_TRUE(board.sums_check());
}

TEST(Digests, AStoreThatIsDamagedOrAnotherBoardsIsNotBelieved) {
    Board board;
    ASSERT_EQ(board.run().status, 0);
    const std::string sums = board.dir.read("site/area1.sha256");
    const std::string store = board.dir.read("site/.travex/digests");
    // Stores of this board's files that say every file's digest is that of nothing: one of
    // another board, and one of this board with its first record's check broken.
    const host::Fd site(open((board.dir.path() + "/site").c_str(), O_RDONLY | O_DIRECTORY));
    const host::Fd files(open((board.dir.path() + "/F/1").c_str(), O_RDONLY | O_DIRECTORY));
    const std::uint64_t here = host::directory_number(site.get());
    std::string lies[2];
    for (const std::uint64_t owner : {here + 1, here}) {
        std::string& bytes = lies[owner == here];
        bytes = digest_store_header(owner);
        for (const char* name : {"A.ZIP", "B.ZIP"}) {
            host::FileState state;
            ASSERT_TRUE(host::regular_state_at(files.get(), name, state));
            bytes += digest_store_record(owner, state, Sha256().finish());
        }
    }
    lies[1][32 + 90] ^= 1;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated", store.substr(0, store.size() - 50)},
        {"garbage", std::string(store.size(), '\xA5')},
        {"another board's", lies[0]},
        {"a record broken", lies[1]},
    };
    for (const Case& c : cases) {
        board.dir.write("site/.travex/digests", c.bytes);
        ASSERT_EQ(board.run().status, 0) << c.what;
        EXPECT_EQ(board.dir.read("site/area1.sha256"), sums) << c.what;
    }
}

// Names a listing cannot give, but a checksum file must still write as sha256sum does, so that
// sha256sum -c reads them back.
// The stores grow by what is new: a run that reads one new file adds its records to their ends,
// the stores' files kept; once more than a quarter of their records are of files that are gone,
// they are written anew with the files of the run.
TEST(Digests, TheStoresGrowByWhatIsNewAndAreWrittenAnewWhenAQuarterIsGone) {
    Board board;
    std::vector<std::string> lines;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "F" + std::to_string(i) + ".ZIP";
        lines.push_back(name + " file " + std::to_string(i));
        board.dir.write("F/1/" + name, "bytes of " + name);
    }
    board.dir.write("L/1.BBS", testing::crlf(lines));
    ASSERT_EQ(board.run().status, 0);
    const auto stat_of = [&board](const char* store) {
        struct stat st {};
        EXPECT_EQ(stat((board.dir.path() + "/site/.travex/" + store).c_str(), &st), 0);
        return std::make_pair(st.st_ino, st.st_size);
    };
    const auto digests = stat_of("digests"), contents = stat_of("contents");
    EXPECT_EQ(digests.second, 32 + 8 * 96);

    board.dir.write("F/1/NEW.ZIP", "an upload");
    lines.push_back("NEW.ZIP an upload");
    board.dir.write("L/1.BBS", testing::crlf(lines));
    ASSERT_EQ(board.run().status, 0);
    EXPECT_EQ(stat_of("digests"), std::make_pair(digests.first, digests.second + 96));
    EXPECT_EQ(stat_of("contents").first, contents.first);
    EXPECT_GT(stat_of("contents").second, contents.second);
    EXPECT_TRUE(board.sums_check());

    lines.erase(lines.begin(), lines.begin() + 2);  // two of nine gone: less than a quarter
    board.dir.write("L/1.BBS", testing::crlf(lines));
    ASSERT_EQ(board.run().status, 0);
    EXPECT_EQ(stat_of("digests"), std::make_pair(digests.first, digests.second + 96));
    lines.erase(lines.begin());  // three of nine
    board.dir.write("L/1.BBS", testing::crlf(lines));
    ASSERT_EQ(board.run().status, 0);
    EXPECT_NE(stat_of("digests").first, digests.first);
    EXPECT_EQ(stat_of("digests").second, 32 + 6 * 96);
    EXPECT_NE(stat_of("contents").first, contents.first);
    EXPECT_TRUE(board.sums_check());
}

// A run killed as it adds to the stores, at each of its additions, or one that left a record torn
// at a store's end, as a crash may: the next run's checksums are right, and the run after it reads
// no file again.
TEST(Digests, ARunKilledAsItAddsToTheStoresCostsTheNextRunNoWrongDigest) {
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    namespace fs = std::filesystem;
    Board board;
    std::string config;
    for (const char* n : {"1", "3", "4"}) {
        config += area_record(std::string("Area ") + n, std::string("C:\\L\\") + n + ".BBS",
                              std::string("C:\\F\\") + n);
        board.dir.write(std::string("L/") + n + ".BBS", testing::crlf({"OLD.ZIP An old file"}));
        board.dir.write(std::string("F/") + n + "/OLD.ZIP", std::string("old bytes ") + n);
    }
    board.dir.write("PB/FILECFG.PRO", config);
    ASSERT_EQ(board.run().status, 0);
    for (const char* n : {"1", "3", "4"}) {  // an upload to each area: three additions
        board.dir.write(std::string("L/") + n + ".BBS",
                        testing::crlf({"OLD.ZIP An old file", "NEW.ZIP A new file"}));
        board.dir.write(std::string("F/") + n + "/NEW.ZIP", std::string("new bytes ") + n);
    }
    const fs::path site = board.dir.path() + "/site", kept = board.dir.path() + "/kept";
    fs::copy(site, kept, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const auto restore = [&] {
        fs::remove_all(site);
        fs::copy(kept, site, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    };
    // The next run is right, and the one after opens no download file.
    const auto recovered = [&](const std::string& after) {
        ASSERT_EQ(board.run().status, 0) << after;
        for (const char* n : {"1", "3", "4"}) {
            const std::string command = "cd '" + board.dir.path() + "/F/" + n +
                                        "' && sha256sum --quiet -c '" + site.string() + "/area" +
                                        (n[0] == '1'   ? "1"
                                         : n[0] == '3' ? "2"
                                                       : "3") +
                                        ".sha256' >/dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << "area " << n << ", " << after;
        }
        const std::string log = board.dir.path() + "/opens.txt";
        testing::Launch traced;
        traced.wrapper = {"/usr/bin/strace", "-f", "-o", log, "-e", "trace=openat"};
        ASSERT_EQ(board.run(traced).status, 0);
        EXPECT_EQ(board.dir.read("opens.txt").find(".ZIP\", O_RDONLY"), std::string::npos)
            << "a file read again, " << after;
    };
    int additions = 0;
    for (int at = 1;; ++at) {
        restore();
        testing::Launch killed;
        killed.wrapper = {"/usr/bin/strace",
                          "-f",
                          "-o",
                          "/dev/null",
                          "-P",
                          site.string() + "/.travex/digests",
                          "-e",
                          "trace=write",
                          "-e",
                          "inject=write:signal=SIGKILL:when=" + std::to_string(at)};
        if (board.run(killed).status == 0) break;  // no `at`th addition to stop it at
        additions = at;
        recovered("killed at addition " + std::to_string(at));
    }
    EXPECT_EQ(additions, 3) << "an addition at the end of each area's reading";

    restore();
    for (const char* store : {"digests", "contents"}) {
        std::ofstream(site / ".travex" / store, std::ios::binary | std::ios::app)
            << std::string(40, '\x01');  // a record torn as it was added
    }
    recovered("a torn record at each store's end");
}

TEST(Digests, ANameWithABackslashOrALineEndIsWrittenAsSha256sumWritesIt) {
    ScratchDir dir;
    std::string sums;
    for (const std::string name : {"plain.zip", "back\\slash", "line\nend", "carriage\rreturn"}) {
        dir.write("files/" + name, name);
        Sha256 sha;
        sha.add(name.data(), name.size());
        append_sums_line(sums, sha.finish(), name);
    }
    dir.write("sums", sums);
    const std::string theirs =
        testing::output_of("cd '" + dir.path() + "/files' && sha256sum * 2>&1");
    // sha256sum lists the names in its own order: compare the lines as sets.
    const auto lines = [](const std::string& text) {
        std::multiset<std::string> set;
        for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
            set.insert(text.substr(at, text.find('\n', at) - at));
        }
        return set;
    };
    EXPECT_EQ(lines(sums), lines(theirs));
    EXPECT_EQ(
        std::system(("cd '" + dir.path() + "/files' && sha256sum --quiet -c ../sums").c_str()), 0);
}

}  // namespace
}  // namespace travex
