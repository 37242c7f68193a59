// Hostile inputs through whole runs: random and truncated configurations, listings of random
// bytes, huge lines, a million entries and binary templates. Every run ends with a page or a
// clear report, never a crash or a hang, and within a few times the listing's size in memory.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "support/fixture.h"

namespace travex {
namespace {

using testing::crlf;
using testing::filecfg;
using testing::RunResult;
using testing::ScratchDir;

#if defined(TRAVEX_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const std::set<int> kRunErrors = {5,  6,  13, 14, 52, 53, 54, 55, 57, 59,
                                  61, 62, 63, 64, 67, 68, 70, 73, 75, 76};

std::string random_bytes(std::mt19937& rng, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    return bytes;
}

RunResult run(const ScratchDir& dir, const std::vector<std::string>& args, int seconds = 60) {
    const std::string console = dir.path() + "/.console";
    const int pid =
        testing::start_travex(dir.path(), args, testing::board_env(dir.path()), console);
    return testing::wait_travex(pid, console, seconds);
}

// A run ended as a run should: normally, by the usage stop, or with a run error's report.
void expect_clean_end(const RunResult& result, const std::string& what) {
    EXPECT_FALSE(result.timed_out) << what;
    EXPECT_EQ(result.signal, 0) << what;
    const bool known = result.status == 0 || result.status == 2 || kRunErrors.count(result.status);
    EXPECT_TRUE(known) << what << ": status " << result.status;
    if (result.status >= 5) {
        EXPECT_NE(result.console.find(" in module TRAVEX   at address "), std::string::npos)
            << what;
    }
}

TEST(Hostile, RandomAndTruncatedConfigurations) {
    std::mt19937 rng(20261223);
    ScratchDir dir;
    dir.write("LIST.BBS", crlf({"A.ZIP one"}));
    const std::string good = filecfg({{"C:\\LIST.BBS", ""}, {"C:\\LIST.BBS", ""}});
    for (int i = 0; i < 40; ++i) {
        const std::string config =
            i % 2 == 0 ? random_bytes(rng, rng() % 800) : good.substr(0, rng() % good.size());
        dir.write("PB/FILECFG.PRO", config);
        for (const char* area : {"1", "2", "3"}) {
            expect_clean_end(run(dir, {"-A", area, "-D", "P.HTM"}),
                             "configuration " + std::to_string(i));
        }
    }
}

TEST(Hostile, ListingsOfRandomBytesAndBinaryTemplates) {
    std::mt19937 rng(42);
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LIST.BBS", ""}}));
    for (int i = 0; i < 30; ++i) {
        dir.write("LIST.BBS", random_bytes(rng, rng() % 65536));
        dir.write("TRVXHEAD.HTM", random_bytes(rng, rng() % 4096));
        dir.write("TRVXFOOT.HTM", random_bytes(rng, rng() % 4096));
        const RunResult result = run(dir, {"-A", "1", "-D", "P.HTM", "-C", "437"});
        expect_clean_end(result, "listing " + std::to_string(i));
        EXPECT_TRUE(result.status == 0 || result.status == 5) << result.console;
    }
}

TEST(Hostile, ATenMegabyteLineIsRefusedWithinBoundedMemory) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LIST.BBS", ""}}));
    // Built and freed before the run, so that the run's peak is its own and not this process's.
    dir.write("LIST.BBS", "BIG.ZIP " + std::string(10 << 20, 'x') + "\r\nB.ZIP two\r\n");
    const RunResult result = run(dir, {"-A", "1", "-D", "P.HTM"});
    expect_clean_end(result, "10 MB line");
    EXPECT_EQ(result.status, 5);
    EXPECT_NE(result.console.find("Illegal function call"), std::string::npos);
    if (!kSanitized) {
        EXPECT_LT(result.peak_kib, 16 * 1024) << "no more than a text is held";
    }
}

TEST(Hostile, AMillionEntriesMakeAMillionRows) {
    const long entries = kSanitized ? 100000 : 1000000;
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LIST.BBS", ""}}));
    std::size_t listing_size = 0;
    {
        // Freed before the run, so that the run's peak is its own and not this process's.
        std::string listing;
        listing.reserve(static_cast<std::size_t>(entries) * 48);
        for (long i = 0; i < entries; ++i) {
            listing += "F" + std::to_string(i) + ".ZIP 1234 01-01-95 [ 1] File " +
                       std::to_string(i) + "\r\n";
        }
        dir.write("LIST.BBS", listing);
        listing_size = listing.size();
    }
    const RunResult result = run(dir, {"-A", "1", "-D", "P.HTM", "-B", "/f/"}, 600);
    expect_clean_end(result, "a million entries");
    ASSERT_EQ(result.status, 0);
    const std::string page = dir.read("P.HTM");
    std::size_t rows = 0;
    for (std::size_t at = page.find("<tr>"); at != std::string::npos;
         at = page.find("<tr>", at + 4)) {
        ++rows;
    }
    EXPECT_EQ(rows, static_cast<std::size_t>(entries));
    EXPECT_NE(page.find("<a href=\"/f/f" + std::to_string(entries - 1) + ".zip\">"),
              std::string::npos);
    if (!kSanitized) {
        EXPECT_LT(result.peak_kib * 1024, static_cast<long>(listing_size) * 3)
            << "peak " << result.peak_kib << " KiB for a listing of " << listing_size;
    }
    RecordProperty("peak_kib", std::to_string(result.peak_kib));
    std::printf("peak resident size for %ld entries (%zu bytes): %ld KiB\n", entries, listing_size,
                result.peak_kib);
}

// Inputs that never end, fed through FIFOs: a line that never ends, and lines that never stop
// coming. Each run stops at its bound, names the input and keeps the old page.
TEST(Hostile, EndlessInputsEndAtTheirBounds) {
    struct Case {
        const char* what;
        const char* fifo;
        std::string chunk;  // written again and again
        int status;
        const char* says;
    } cases[] = {
        {"a listing line without end", "LIST.BBS", std::string(4096, 'x'), 5,
         "C:\\LIST.BBS (@/LIST.BBS): a line is longer than 32767 bytes"},
        {"a head template line without end", "TRVXHEAD.HTM", std::string(4096, '<'), 5,
         ".\\TRVXHEAD.HTM (@/TRVXHEAD.HTM): a line is longer than 32767 bytes"},
        {"comment lines without end", "LIST.BBS", ";" + std::string(32000, '-') + "\r\n", 14,
         "C:\\LIST.BBS (@/LIST.BBS): it holds more than 1 GiB"},
    };
    for (const Case& c : cases) {
        if (kSanitized && c.status == 14) continue;  // a gigabyte is too slow under the sanitizers
        ScratchDir dir;
        dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LIST.BBS", ""}}));
        dir.write("LIST.BBS", "A.ZIP one\r\n");
        dir.write("P.HTM", "yesterday's page");
        const std::string fifo = dir.path() + "/" + c.fifo;
        unlink(fifo.c_str());
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const pid_t feeder = fork();
        if (feeder == 0) {
            signal(SIGPIPE, SIG_IGN);
            const int fd = open(fifo.c_str(), O_WRONLY);
            while (write(fd, c.chunk.data(), c.chunk.size()) > 0) {
            }
            _exit(0);
        }
        const RunResult result = run(dir, {"-A", "1", "-D", "P.HTM"}, 120);
        kill(feeder, SIGKILL);
        waitpid(feeder, nullptr, 0);
        expect_clean_end(result, c.what);
        EXPECT_EQ(result.status, c.status) << c.what;
        std::string says = c.says;
        says.replace(says.find('@'), 1, dir.path());
        EXPECT_EQ(result.errors, "travex: " + says + "\n") << c.what;
        EXPECT_EQ(dir.read("P.HTM"), "yesterday's page") << c.what;
    }
}

}  // namespace
}  // namespace travex
