// The ends of a run that come from outside or from the terminal: breaks and signals, and the
// error report's key wait when a person sits at the console.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/fixture.h"

namespace travex {
namespace {

using testing::crlf;
using testing::filecfg;
using testing::ScratchDir;

// A BBS whose listing is a FIFO, so that the run waits at every opening of it.
class SlowListing : public ::testing::Test {
  protected:
    SlowListing() {
        dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LIST.BBS", ""}}));
        mkfifo((dir.path() + "/LIST.BBS").c_str(), 0600);
        dir.write("FILES.HTM", "yesterday's page");
        console = dir.path() + "/.console";
    }

    int start() {
        return testing::start_travex(dir.path(), {"-A", "1", "-D", "FILES.HTM"},
                                     testing::board_env(dir.path()), console);
    }

    // Feeds the listing once, for the scan.
    void feed_scan() {
        const int fd = open((dir.path() + "/LIST.BBS").c_str(), O_WRONLY);
        const std::string bytes = crlf({"A.ZIP one", "B.ZIP two"});
        (void)!write(fd, bytes.data(), bytes.size());
        close(fd);
    }

    ScratchDir dir;
    std::string console;
};

TEST_F(SlowListing, SignalsEndTheRunAndLeaveTheOldPage) {
    // Signals that dump core would leave a core file beside the page; that is not the run's.
    struct rlimit no_core {};
    getrlimit(RLIMIT_CORE, &no_core);
    no_core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &no_core);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                    SIGVTALRM, SIGXCPU, SIGRTMIN + 3, SIGKILL}) {
        const int pid = start();
        feed_scan();
        // The first row waits to open the listing again, with the new page begun.
        ASSERT_TRUE(testing::wait_for_open(pid, "(deleted)"));  // the new page, not yet named
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, signal_number);
        const testing::RunResult result = testing::wait_travex(pid, console);
        EXPECT_EQ(result.signal, signal_number);
        if (signal_number != SIGKILL) {
            EXPECT_EQ(result.console.substr(result.console.size() - 9), "*Break*\r\n")
                << signal_number << ": " << result.console;
        }
        EXPECT_EQ(dir.read("FILES.HTM"), "yesterday's page") << signal_number;
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"FILES.HTM", "LIST.BBS", "PB"}))
            << signal_number;
    }
}

TEST(StalledPage, ASignalEndsTheRunWhileTheHelpersReadAhead) {
    // The page is a FIFO that takes a little and then no more, so that the run stops in the
    // middle of its rows while the helpers are reading the rows after them.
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

TEST_F(SlowListing, ABreakDuringTheScanIsSeenAtOnce) {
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

TEST_F(SlowListing, AListingChangedUnderTheRunIsAFatalError) {
    const int pid = start();
    feed_scan();
    ASSERT_TRUE(testing::wait_for_open(pid, "(deleted)"));
    const int fd = open((dir.path() + "/LIST.BBS").c_str(), O_WRONLY);
    (void)!write(fd, "X.ZIP other\r\n", 13);
    close(fd);
    const testing::RunResult result = testing::wait_travex(pid, console);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.console.find("Processing A.ZIP...Fatal error!\r\n"), std::string::npos)
        << result.console;
    EXPECT_EQ(result.errors, "travex: the listing changed while the page was written; run again\n");
    EXPECT_EQ(dir.read("FILES.HTM"), "yesterday's page");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"FILES.HTM", "LIST.BBS", "PB"}));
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
