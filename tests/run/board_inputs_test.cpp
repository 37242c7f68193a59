// What the board's run does with inputs that are not what they should be: cut short, unreadable,
// not files, or not there because a share did not mount. None of them may shrink the board
// without a word: the run refuses them before it writes, or fails only the area they belong to.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "support/fixture.h"

namespace travex {
namespace {

using testing::RunResult;
using testing::ScratchDir;

std::string record(const std::string& name, const std::string& listing, const std::string& files,
                   unsigned level = 0) {
    return testing::area_record(name, listing, files, level);
}

// A board of three areas of level 0, 10 and 0, a CONFIG.PRO that makes the visitor level 10, and
// a site its first run published.
struct Board {
    Board() {
        dir.write("PB/FILECFG.PRO", record("One", "C:\\L\\1.BBS", "C:\\F\\1") +
                                        record("Two", "C:\\L\\2.BBS", "C:\\F\\2", 10) +
                                        record("Three", "", "C:\\F\\3"));
        std::string config(2000, '\0');
        config[422] = 10;  // a new caller's level
        dir.write("PB/CONFIG.PRO", config);
        dir.write("L/1.BBS", "A1.ZIP file one\r\n");
        dir.write("L/2.BBS", "A2.ZIP file two\r\n");
        dir.write("F/3/FILES.BBS", "A3.ZIP file three\r\n");
        for (const char* n : {"1", "2", "3"}) {
            dir.write(std::string("F/") + n + "/A" + n + ".ZIP", "x");
        }
        dir.write("site/.keep", "");
    }
    RunResult run(std::vector<std::string> args = {}, const testing::Environment& more = {}) const {
        testing::Environment env = testing::board_env(dir.path());
        for (const auto& [name, value] : more) env[name] = value;
        args.insert(args.begin(), {"-I", "site/index.html"});
        return testing::run_travex(dir.path(), args, env);
    }
    // Every file of the site, its state directory's included, and what it holds.
    std::map<std::string, std::string> site() const {
        std::map<std::string, std::string> files;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(dir.path() + "/site")) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().string().substr(dir.path().size() + 1);
            files[name] = dir.read(name);
        }
        return files;
    }
    ScratchDir dir;
};

// Each input that would take areas off the site ends the run with its status before anything
// is written, and says why on standard error, in a quiet run too.
// A web root that is not there is named as typed, and nothing is made.
TEST(BoardInputs, AWebRootThatIsNotThereIsNamedAsTyped) {
    Board board;
    board.dir.write("a-file", "");
    const std::string absolute = board.dir.path() + "/Sites/www";
    for (const std::string& root :
         {std::string("sites/www"), std::string("nowhere"), absolute, std::string("a-file")}) {
        const RunResult result = testing::run_travex(board.dir.path(), {"-I", root + "/index.html"},
                                                     testing::board_env(board.dir.path()));
        EXPECT_EQ(result.status, 76) << root;
        EXPECT_EQ(result.errors, "travex: the web root " + root + " does not exist\n") << root;
    }
    EXPECT_FALSE(board.dir.exists("sites"));
    EXPECT_FALSE(board.dir.exists("Sites"));
    // So is the host path of a page whose directory is not there.
    const RunResult page =
        testing::run_travex(board.dir.path(), {"-A", "1", "-D", "nowhere/Deeper/page.htm"},
                            testing::board_env(board.dir.path()));
    EXPECT_NE(page.errors.find("(" + board.dir.path() + "/nowhere/Deeper/page.htm)"),
              std::string::npos)
        << page.errors;
}

TEST(BoardInputs, AnInputThatWouldShrinkTheBoardLeavesItAsItWas) {
    struct Case {
        const char* what;
        std::function<void(Board&, testing::Environment&)> setup;
        int status;
        const char* says;  // the line on standard error, "@" the tree
    } cases[] = {
        {"an empty FILECFG.PRO",
         [](Board& b, testing::Environment&) { b.dir.write("PB/FILECFG.PRO", ""); }, 70,
         "FILECFG.PRO is empty"},
        {"FILECFG.PRO cut inside a record",
         [](Board& b, testing::Environment&) {
             b.dir.write("PB/FILECFG.PRO", b.dir.read("PB/FILECFG.PRO").substr(0, 700));
         },
         70, "FILECFG.PRO is 700 bytes, not a whole number of records: being written?"},
        {"a CONFIG.PRO cut short",
         [](Board& b, testing::Environment&) {
             b.dir.write("PB/CONFIG.PRO", b.dir.read("PB/CONFIG.PRO").substr(0, 100));
         },
         70,
         "C:\\PB\\CONFIG.PRO (@/PB/CONFIG.PRO) is 100 bytes, shorter than 1,390; who may see "
         "the areas is not known, so the board is left as it is"},
        {"a CONFIG.PRO that cannot be read",
         [](Board& b, testing::Environment&) {
             std::filesystem::remove(b.dir.path() + "/PB/CONFIG.PRO");
             std::filesystem::create_directory(b.dir.path() + "/PB/CONFIG.PRO");
         },
         70,
         "C:\\PB\\CONFIG.PRO (@/PB/CONFIG.PRO): Is a directory; who may see the areas is not "
         "known, so the board is left as it is"},
        {"a share that did not mount",
         [](Board& b, testing::Environment& env) {
             std::filesystem::create_directory(b.dir.path() + "/EMPTY");
             env["PROBOARD"] = b.dir.path() + "/PB";
             env["TRAVEX_DRIVE_C"] = b.dir.path() + "/EMPTY";
         },
         68,
         "no download directory of any area exists under TRAVEX_DRIVE_C=@/EMPTY: is the share "
         "mounted?"},
    };
    for (const Case& c : cases) {
        for (const bool quiet : {false, true}) {
            Board board;
            ASSERT_EQ(board.run().status, 0) << c.what;
            const auto before = board.site();
            testing::Environment env;
            c.setup(board, env);
            const RunResult result =
                board.run(quiet ? std::vector<std::string>{"-q"} : std::vector<std::string>{}, env);
            EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.errors;
            std::string says = std::string("travex: ") + c.says + "\n";
            if (const auto at = says.find('@'); at != std::string::npos) {
                says.replace(at, 1, board.dir.path());
            }
            EXPECT_EQ(result.errors, says) << c.what << (quiet ? ", -q" : "");
            EXPECT_EQ(board.site(), before) << c.what << (quiet ? ", -q" : "");
        }
    }
}

// A FILECFG.PRO rewritten while the run reads the areas it names: the run writes its pages but
// puts none in place.
TEST(BoardInputs, AFileCfgThatChangesDuringTheRunLeavesTheBoardAsItWas) {
    Board board;
    ASSERT_EQ(board.run().status, 0);
    const auto before = board.site();
    board.dir.write("L/1.BBS", "A1.ZIP file one, changed\r\n");
    const std::string console = board.dir.path() + "/.console";
    const testing::SlowListing slow(board.dir.path() + "/L/2.BBS");
    const int pid = testing::start_travex(board.dir.path(), {"-I", "site/index.html"},
                                          testing::board_env(board.dir.path()), console);
    ASSERT_TRUE(testing::wait_for_open(pid, slow.device()));
    std::string filecfg = board.dir.read("PB/FILECFG.PRO");
    filecfg[0] = 'W';  // area 1 renamed, as the setup program writes it record by record
    board.dir.write("PB/FILECFG.PRO", filecfg);
    slow.give("A2.ZIP file two\r\n");
    const RunResult result = testing::wait_travex(pid, console, 20);
    EXPECT_EQ(result.status, 70) << result.errors;
    EXPECT_EQ(result.errors,
              "travex: FILECFG.PRO changed while the run read it: being written? The board is "
              "left as it was; run again\n");
    EXPECT_EQ(board.site(), before);
}

// A FIFO or socket where the board reads a file is refused at once with its name, and never
// waited on: the run holds the site's lock meanwhile.
TEST(BoardInputs, AFifoOrSocketIsRefusedWithItsName) {
    struct Case {
        const char* what;
        const char* path;
        bool socket;
        int status;
        const char* name;  // as the message names it
    } cases[] = {
        {"a listing that is a FIFO", "L/1.BBS", false, 3, "C:\\L\\1.BBS"},
        {"a listing that is a socket", "L/1.BBS", true, 3, "C:\\L\\1.BBS"},
        {"a CONFIG.PRO that is a FIFO", "PB/CONFIG.PRO", false, 75, "C:\\PB\\CONFIG.PRO"},
        {"a template that is a FIFO", "TRVXHEAD.HTM", false, 75, "TRVXHEAD.HTM"},
    };
    for (const Case& c : cases) {
        Board board;
        const std::string path = board.dir.path() + "/" + c.path;
        std::filesystem::remove(path);
        if (c.socket) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.size(), sizeof address.sun_path);
            path.copy(address.sun_path, path.size());
            ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            close(fd);
        } else {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        const RunResult result = board.run();
        EXPECT_FALSE(result.timed_out) << c.what;
        EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.errors;
        EXPECT_NE(result.errors.find(std::string(c.name) + " (" + path +
                                     "): a FIFO or socket, which the board's run does not read"),
                  std::string::npos)
            << c.what << "\n"
            << result.errors;
    }
}

// An area whose download directory held the files of its last page and is gone fails, keeping
// its page; one whose directory never held them is published with its files marked missing.
TEST(BoardInputs, AnAreaWhoseDirectoryIsGoneFailsAndKeepsItsPage) {
    Board board;
    ASSERT_EQ(board.run().status, 0);
    const std::string page = board.dir.read("site/area1.htm");
    std::filesystem::rename(board.dir.path() + "/F/1", board.dir.path() + "/F/1.away");
    const RunResult result = board.run();
    EXPECT_EQ(result.status, 3) << result.errors;
    EXPECT_NE(result.errors.find("travex: download directory C:\\F\\1 (" + board.dir.path() +
                                 "/F/1) not found\n"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(board.dir.read("site/area1.htm"), page);
    EXPECT_NE(board.dir.read("site/index.html").find("not updated since"), std::string::npos);
    EXPECT_EQ(board.run().status, 3) << "it fails until its directory is back";
    std::filesystem::rename(board.dir.path() + "/F/1.away", board.dir.path() + "/F/1");
    EXPECT_EQ(board.run().status, 0);

    Board never;
    std::filesystem::remove_all(never.dir.path() + "/F/1");
    const RunResult first = never.run();
    EXPECT_EQ(first.status, 0) << first.errors;
    EXPECT_NE(first.errors.find("cannot be read"), std::string::npos) << first.errors;
    EXPECT_EQ(never.run().status, 0) << "its files were never there to lose";
}

// A TRAVEX_LOCK_WAIT that is no number of seconds is said once, and 60 s used.
TEST(BoardInputs, ALockWaitThatIsNoNumberIsSaid) {
    Board board;
    for (const char* wait : {"1e3", "-1", "100000", "5s"}) {
        const RunResult result = board.run({}, {{"TRAVEX_LOCK_WAIT", wait}});
        EXPECT_EQ(result.status, 0) << wait;
        EXPECT_EQ(result.errors, "travex: TRAVEX_LOCK_WAIT=" + std::string(wait) +
                                     " is not a number of seconds from 0 to 99999; 60 s is used\n");
    }
    for (const char* wait : {"0", "99999", ""}) {
        EXPECT_EQ(board.run({}, {{"TRAVEX_LOCK_WAIT", wait}}).errors, "") << wait;
    }
}

}  // namespace
}  // namespace travex
