// Nothing is left beside the page, whatever ends the run: closed standard streams, another user's
// page, dangling links, and a break that comes in while the page is committed.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dos/dos_name.h"
#include "host/page_file.h"
#include "host/signals.h"
#include "support/fixture.h"

namespace travex {
namespace {

using namespace testing;  // the fixture: boards, runs and their results

const std::string kOldPage = "yesterday's page\r\n";

// A board whose area 1 lists one file, and yesterday's page WWW/FILES.HTM.
struct Board {
    Board() {
        dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LIST.BBS", ""}}));
        dir.write("LIST.BBS", crlf({"A.ZIP one"}));
        dir.write("WWW/FILES.HTM", kOldPage);
    }
    RunResult run(const std::string& page = "WWW/FILES.HTM", const testing::Launch& how = {}) {
        return testing::run_travex(dir.path(), {"-A", "1", "-D", page},
                                   testing::board_env(dir.path()), how);
    }
    ScratchDir dir;
};

TEST(Leftovers, ClosedStandardStreamsGiveACleanPage) {
    Board board;
    const RunResult closed = board.run("WWW/FILES.HTM", {.closed_streams = true});
    EXPECT_EQ(closed.status, 0);
    const std::string page = board.dir.read("WWW/FILES.HTM");
    EXPECT_EQ(page.find("done."), std::string::npos) << page;
    board.dir.write("WWW/FILES.HTM", kOldPage);
    ASSERT_EQ(board.run().status, 0);
    EXPECT_EQ(board.dir.read("WWW/FILES.HTM"), page) << "the same page as with open streams";
    EXPECT_EQ(board.dir.list("WWW"), std::vector<std::string>{"FILES.HTM"});
}

TEST(Leftovers, AnotherUsersPageKeepsItsOwnerAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can replace another user's page";
    Board board;
    const std::string page = board.dir.path() + "/WWW/FILES.HTM";
    ASSERT_EQ(chown(page.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(page.c_str(), 0640), 0);
    ASSERT_EQ(board.run().status, 0);
    struct stat st {};
    ASSERT_EQ(stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(board.dir.read("WWW/FILES.HTM"), kOldPage);
}

TEST(Leftovers, ADanglingLinkStaysALinkAndGetsItsTarget) {
    Board board;
    ASSERT_EQ(symlink("../PUB/files.htm", (board.dir.path() + "/WWW/LINK.HTM").c_str()), 0);
    board.dir.write("PUB/.keep", "");
    ASSERT_EQ(board.run("WWW/LINK.HTM").status, 0);
    struct stat st {};
    ASSERT_EQ(lstat((board.dir.path() + "/WWW/LINK.HTM").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(board.dir.read("PUB/files.htm").find("A.ZIP"), std::string::npos);
    EXPECT_EQ(board.dir.list("PUB"), (std::vector<std::string>{".keep", "files.htm"}));

    ASSERT_EQ(symlink("LOOP.HTM", (board.dir.path() + "/WWW/LOOP.HTM").c_str()), 0);
    const RunResult loop = board.run("WWW/LOOP.HTM");
    EXPECT_EQ(loop.status, 75) << loop.console;
    EXPECT_EQ(board.dir.list("WWW"),
              (std::vector<std::string>{"FILES.HTM", "LINK.HTM", "LOOP.HTM"}));
}

// In a child process, as the run is: a page written out whole, then a signal that comes in after
// the last write and before the rename. The page file's commit is the last place to see it.
TEST(Leftovers, ASignalAtTheCommitKeepsTheOldPage) {
    ScratchDir dir;
    dir.write("PAGE.HTM", kOldPage);
    const pid_t child = fork();
    if (child == 0) {
        host::install_signal_handlers();
        const DosName name = canonical_name("PAGE.HTM");
        host::Walk walk;
        host::HostFile file;
        if (!host::open_page(walk, name.host, file).ok()) _exit(2);
        if (!host::write_file(file, "new\r\n", 5).ok()) _exit(3);
        raise(SIGTERM);  // recorded, not yet acted on
        const host::HostStatus status = host::close_file(file, true);
        _exit(status.error == host::kInterrupted ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the commit gave way to the signal";
    EXPECT_EQ(dir.read("PAGE.HTM"), kOldPage);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"PAGE.HTM"});
}

}  // namespace
}  // namespace travex
