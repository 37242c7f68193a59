// The ends of a run that come from outside or from the terminal: breaks and signals, and the
// error report's key wait when a person sits at the console.
#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/fixture.h"

namespace travex {
namespace {

using testing::crlf;
using testing::filecfg;
using testing::ScratchDir;

// A BBS whose head template is a FIFO, so that the run waits, with the listing read and the new
// page begun, until the template is fed.
class PausedRun : public ::testing::Test {
  protected:
    PausedRun() {
        dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LIST.BBS", ""}}));
        dir.write("LIST.BBS", kListing);
        mkfifo((dir.path() + "/TRVXHEAD.HTM").c_str(), 0600);
        dir.write("FILES.HTM", "yesterday's page");
        console = dir.path() + "/.console";
    }

    int start() {
        return testing::start_travex(dir.path(), {"-A", "1", "-D", "FILES.HTM"},
                                     testing::board_env(dir.path()), console);
    }

    // Waits until the run holds the new page and waits for the head template.
    bool paused(int pid) { return testing::wait_for_open(pid, "(deleted)"); }

    // Lets the run go on: the head template is fed and closed.
    void feed_head() {
        const int fd = open((dir.path() + "/TRVXHEAD.HTM").c_str(), O_WRONLY);
        (void)!write(fd, "<html>\r\n", 8);
        close(fd);
    }

    static inline const std::string kListing = crlf({"A.ZIP one", "B.ZIP two"});
    ScratchDir dir;
    std::string console;
};

TEST_F(PausedRun, SignalsEndTheRunAndLeaveTheOldPage) {
    // Signals that dump core would leave a core file beside the page; that is not the run's.
    struct rlimit no_core {};
    getrlimit(RLIMIT_CORE, &no_core);
    no_core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &no_core);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                    SIGVTALRM, SIGXCPU, SIGRTMIN + 3, SIGKILL}) {
        const int pid = start();
        ASSERT_TRUE(paused(pid));  // the new page, not yet named
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, signal_number);
        const testing::RunResult result = testing::wait_travex(pid, console);
        EXPECT_EQ(result.signal, signal_number);
        if (signal_number != SIGKILL) {
            EXPECT_EQ(result.console.substr(result.console.size() - 9), "*Break*\r\n")
                << signal_number << ": " << result.console;
        }
        EXPECT_EQ(dir.read("FILES.HTM"), "yesterday's page") << signal_number;
        EXPECT_EQ(dir.list(),
                  (std::vector<std::string>{"FILES.HTM", "LIST.BBS", "PB", "TRVXHEAD.HTM"}))
            << signal_number;
    }
}

TEST(StalledPage, ASignalEndsTheRunInTheMiddleOfItsRows) {
    // The page is a FIFO that takes a little and then no more, so that the run stops in the
    // middle of its rows.
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LIST.BBS", ""}}));
    std::string listing;
    for (int i = 0; i < 20000; ++i) listing += "F" + std::to_string(i) + ".ZIP [1] a file\r\n";
    dir.write("LIST.BBS", listing);
    ASSERT_EQ(mkfifo((dir.path() + "/PAGE.HTM").c_str(), 0600), 0);
    const std::string console = dir.path() + "/.console";
    for (const int signal_number : {SIGINT, SIGTERM}) {
        const int pid = testing::start_travex(dir.path(), {"-A", "1", "-D", "PAGE.HTM"},
                                              testing::board_env(dir.path()), console);
        const int page = open((dir.path() + "/PAGE.HTM").c_str(), O_RDONLY);
        ASSERT_GE(page, 0);
        char head[4096];
        ASSERT_GT(read(page, head, sizeof head), 0);  // the rows have begun
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, signal_number);
        const testing::RunResult result = testing::wait_travex(pid, console, 20);
        close(page);
        EXPECT_EQ(result.signal, signal_number);
        EXPECT_EQ(result.console.substr(result.console.size() - 9), "*Break*\r\n") << signal_number;
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"LIST.BBS", "PAGE.HTM", "PB"}));
    }
}

// A page written in place, on a FIFO, is given what the run wrote of it before the run failed:
// here the foot template cannot be read, after every row was written.
TEST(FifoPage, AFailedRunGivesItTheBytesWrittenSoFar) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LIST.BBS", ""}}));
    dir.write("LIST.BBS", crlf({"A.ZIP one", "B.ZIP two"}));
    ASSERT_EQ(symlink("/dev/zero", (dir.path() + "/TRVXFOOT.HTM").c_str()), 0);
    ASSERT_EQ(mkfifo((dir.path() + "/PAGE.HTM").c_str(), 0600), 0);
    const std::string console = dir.path() + "/.console";
    const int pid = testing::start_travex(dir.path(), {"-A", "1", "-D", "PAGE.HTM"},
                                          testing::board_env(dir.path()), console);
    const int page = open((dir.path() + "/PAGE.HTM").c_str(), O_RDONLY);
    ASSERT_GE(page, 0);
    std::string received;
    char block[4096];
    for (ssize_t n; (n = read(page, block, sizeof block)) > 0;) {
        received.append(block, static_cast<std::size_t>(n));
    }
    close(page);
    const testing::RunResult result = testing::wait_travex(pid, console, 20);
    EXPECT_EQ(result.status, 5) << result.console;
    EXPECT_EQ(received.rfind("<html>\r\n", 0), 0u) << received;
    const std::string last_row = "<td><pre>two\r\n</pre></td></tr>\r\n";
    ASSERT_GE(received.size(), last_row.size()) << received;
    EXPECT_EQ(received.substr(received.size() - last_row.size()), last_row) << received;
}

TEST(StalledConsole, ASignalEndsTheRunWithinASecond) {
    // Standard output is a pipe that nobody reads, as a paused pager or a stuck log is: the run
    // fills it and waits. A signal must end it all the same.
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LIST.BBS", ""}}));
    std::string listing;
    for (int i = 0; i < 20000; ++i) listing += "F" + std::to_string(i) + ".ZIP [1] a file\r\n";
    dir.write("LIST.BBS", listing);
    dir.write("FILES.HTM", "yesterday's page");
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(out[1], 1);
            dup2(null, 2);
            close(out[0]);
            testing::exec_travex(dir.path(), {"-A", "1", "-D", "FILES.HTM"},
                                 testing::board_env(dir.path()));
        }
        close(out[1]);
        int queued = 0;
        for (int waited = 0; waited < 500 && queued < 65536; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ioctl(out[0], FIONREAD, &queued);
        }
        ASSERT_GE(queued, 65536) << "the console fills the pipe";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, signal_number);
        const auto sent = std::chrono::steady_clock::now();
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() - sent < std::chrono::seconds(5)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto took = std::chrono::steady_clock::now() - sent;
        if (!WIFSIGNALED(status) && !WIFEXITED(status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        close(out[0]);
        EXPECT_LT(took, std::chrono::seconds(1)) << signal_number;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
        EXPECT_EQ(dir.read("FILES.HTM"), "yesterday's page") << signal_number;
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"FILES.HTM", "LIST.BBS", "PB"}))
            << signal_number;
    }
}

TEST_F(PausedRun, ABreakDuringTheScanIsSeenAtOnce) {
    // Here the listing is the FIFO, fed one line and then held open.
    unlink((dir.path() + "/LIST.BBS").c_str());
    mkfifo((dir.path() + "/LIST.BBS").c_str(), 0600);
    unlink((dir.path() + "/TRVXHEAD.HTM").c_str());
    const int pid = start();
    const int fd = open((dir.path() + "/LIST.BBS").c_str(), O_WRONLY);
    (void)!write(fd, "A.ZIP one\r\n", 11);
    ASSERT_TRUE(testing::wait_for_open(pid, "/LIST.BBS"));  // the scan has the listing open
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid, SIGINT);
    const testing::RunResult result = testing::wait_travex(pid, console);
    close(fd);
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(result.console, "Reading FILECFG.PRO...done.\r\nReading C:\\LIST.BBS...*Break*\r\n");
    EXPECT_EQ(dir.read("FILES.HTM"), "yesterday's page");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"FILES.HTM", "LIST.BBS", "PB"}));
}

TEST_F(PausedRun, AListingChangedAfterItWasReadIsAFatalErrorOnAnyProcessorCount) {
    namespace fs = std::filesystem;
    const std::string list = dir.path() + "/LIST.BBS";
    struct Case {
        const char* what;
        std::function<void()> change;
        int status;
    } cases[] = {
        {"unchanged", [] {}, 0},
        {"rewritten",
         [&] {
             dir.write("LIST.BBS", crlf({"A.ZIP one", "X.ZIP other"}));
         },
         1},
        {"rewritten with the same bytes", [&] { dir.write("LIST.BBS", kListing); }, 1},
        {"grown", [&] { dir.write("LIST.BBS", kListing + "C.ZIP three\r\n"); }, 1},
        {"truncated", [&] { ASSERT_EQ(truncate(list.c_str(), 4), 0); }, 1},
        {"renamed over",
         [&] {
             dir.write("NEW.BBS", kListing);
             fs::rename(dir.path() + "/NEW.BBS", list);
         },
         1},
        {"deleted", [&] { ASSERT_EQ(unlink(list.c_str()), 0); }, 1},
    };
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    for (const cpu_set_t* cpus : {&all, &one}) {
        const char* processors = cpus == &all ? "all processors" : "one processor";
        for (const Case& c : cases) {
            dir.write("LIST.BBS", kListing);
            dir.write("FILES.HTM", "yesterday's page");
            // The run inherits the processors it may use.
            ASSERT_EQ(sched_setaffinity(0, sizeof *cpus, cpus), 0);
            const int pid = start();
            ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
            ASSERT_TRUE(paused(pid)) << c.what;
            c.change();
            feed_head();
            const testing::RunResult result = testing::wait_travex(pid, console);
            EXPECT_EQ(result.status, c.status) << c.what << ", " << processors;
            if (c.status == 0) {
                EXPECT_EQ(result.errors, "") << c.what;
                EXPECT_NE(dir.read("FILES.HTM").find("<html>\r\n<table"), std::string::npos);
                continue;
            }
            EXPECT_EQ(result.console,
                      crlf({"Reading FILECFG.PRO...done.", "Reading C:\\LIST.BBS...done.",
                            "Loading header file...done.", "Processing A.ZIP...done.",
                            "Processing B.ZIP...done.", "Fatal error!"}))
                << c.what;
            EXPECT_EQ(result.errors,
                      "travex: the listing changed while the page was written; run again\n")
                << c.what;
            EXPECT_EQ(dir.read("FILES.HTM"), "yesterday's page") << c.what;
            std::vector<std::string> left = dir.list();
            std::erase(left, "LIST.BBS");
            EXPECT_EQ(left, (std::vector<std::string>{"FILES.HTM", "PB", "TRVXHEAD.HTM"}))
                << c.what;
        }
    }
}

TEST(IgnoredSignals, StayIgnored) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LIST.BBS", ""}}));
    mkfifo((dir.path() + "/LIST.BBS").c_str(), 0600);
    const std::string console = dir.path() + "/.console";
    signal(SIGHUP, SIG_IGN);  // inherited by the run, as under nohup
    const int pid =
        testing::start_travex(dir.path(), {"-A", "1"}, testing::board_env(dir.path()), console);
    signal(SIGHUP, SIG_DFL);
    // Held for reading and writing, the FIFO opens at once for the run too, which then waits for
    // the scan's data.
    const int fd = open((dir.path() + "/LIST.BBS").c_str(), O_RDWR);
    ASSERT_TRUE(testing::wait_for_open(pid, "/LIST.BBS"));  // the scan has the listing open
    kill(pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    (void)!write(fd, "A.ZIP one\r\n", 11);
    close(fd);
    kill(pid, SIGTERM);
    const testing::RunResult result = testing::wait_travex(pid, console);
    EXPECT_EQ(result.signal, SIGTERM) << "SIGHUP was passed over, SIGTERM was not";
}

// Runs the program on a pseudo-terminal; returns what it showed up to `until` and leaves it
// running.
struct TerminalRun {
    int pid = -1;
    int master = -1;
    std::string shown;

    bool read_until(const std::string& text) {
        for (int i = 0; i < 500 && shown.find(text) == std::string::npos; ++i) {
            char buffer[512];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                shown.append(buffer, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return shown.find(text) != std::string::npos;
    }
};

TerminalRun start_on_terminal(const std::string& dir, const std::vector<std::string>& args) {
    TerminalRun run;
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    const pid_t pid = forkpty(&run.master, nullptr, nullptr, &size);
    if (pid == 0) {
        testing::exec_travex(dir, args, testing::board_env(dir));
    }
    fcntl(run.master, F_SETFL, O_NONBLOCK);
    run.pid = pid;
    return run;
}

TEST(OnATerminal, TheErrorReportWaitsForAKeyAndControlBytesShowAsQuestionMarks) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"C:\\X\x1b[31m.BBS", ""}}));
    TerminalRun run = start_on_terminal(dir.path(), {"-A", "1"});
    ASSERT_TRUE(run.read_until("Hit any key to return to system")) << run.shown;
    EXPECT_NE(run.shown.find("Reading C:\\X?[31m.BBS..."), std::string::npos) << run.shown;
    EXPECT_EQ(run.shown.find('\x1b'), std::string::npos);
    EXPECT_NE(run.shown.find("Bad file name in module TRAVEX   at address "), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(waitpid(run.pid, nullptr, WNOHANG), 0) << "still waiting for the key";
    (void)!write(run.master, "k", 1);
    int wstatus = 0;
    waitpid(run.pid, &wstatus, 0);
    EXPECT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 64);
    close(run.master);
}

}  // namespace
}  // namespace travex
