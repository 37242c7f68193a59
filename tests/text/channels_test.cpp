/*
 * Tests the numbered channels through which files are opened, read line by line and written as
 * pages, and the run errors that failures give. The fixture's scratch directory is the current
 * directory, so bare names such as IN.TXT land there. Channels are addressed by number and stay
 * open when the handle object is gone, so a test closes a channel before using its number again,
 * and TearDown closes what is left. close_all(true) keeps the written pages and close_all(false)
 * drops them.
 */
#include "text/channels.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/fixture.h"
#include "support/stops.h"
#include "text/line_reader.h"
#include "text/page_writer.h"
#include "text/records.h"

namespace travex {
namespace {

using testing::error_of;
using testing::ScratchDir;

class Channels : public ::testing::Test {
  protected:
    // Runs before dir is destroyed, so files are closed before their directory goes. A stop raised
    // while closing is swallowed, so that it is not counted against the test.
    void TearDown() override {
        try {
            close_all(false);
        } catch (const RunStop&) {
        }
    }

    std::vector<std::string> lines_of(const std::string& bytes) {
        dir.write("IN.TXT", bytes);
        const TextReader reader = open_reader(2, "IN.TXT", false);
        std::vector<std::string> lines;
        while (!reader.at_end()) lines.push_back(reader.read_line());
        close_channel(2);
        return lines;
    }

    ScratchDir dir;
};

using Lines = std::vector<std::string>;

TEST_F(Channels, ReaderSplitsLinesByTheCrLfNulAndCtrlZRules) {
    // Puts the CR at offset 4095 and the LF at 4096, so the pair is split by a 4096-byte boundary
    // and must still end just one line.
    const std::string block_edge = std::string(4095, 'x') + "\r\ny";
    // CR LF, a lone CR and a lone LF each end a line, but LF CR is no pair, so it leaves an empty
    // line between its two bytes. NULs are dropped, byte 0x1A ends the input, and a last line
    // without an end still counts.
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\rb\r\n", {"a", "", "b"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"\n", {""}},
        {std::string("a\0b\r\n", 5), {"ab"}},
        {"a\r\n\x1a"
         "b\r\n",
         {"a"}},
        {"\x1a", {}},
        {"a\r", {"a"}},
        {"\r\r\n", {"", ""}},
        {std::string(1000, 'q'), {std::string(1000, 'q')}},
        {block_edge, {std::string(4095, 'x'), "y"}},
        {std::string(4095, 'x') + "\ny", {std::string(4095, 'x'), "y"}},
    };
    for (Case& c : cases) {
        EXPECT_EQ(lines_of(c.bytes), c.lines) << testing::crlf({c.bytes});
    }
    // The longest line that can be read has 32767 bytes; one byte more raises the error.
    dir.write("LONG.TXT", std::string(32767, 'a') + "\r\n" + std::string(32768, 'b'));
    const TextReader reader = open_reader(2, "LONG.TXT", false);
    EXPECT_EQ(reader.read_line().size(), 32767u);
    EXPECT_EQ(error_of([&] { reader.read_line(); }), kIllegalFunctionCall);
}

TEST_F(Channels, ReaderBoundsEveryLineAsReadNulsIncluded) {
    // NULs do not reach the line but count toward its length: 32766 of them and one letter make
    // 32767 and pass, one NUL more makes 32768 and fails.
    struct Case {
        const char* what;
        std::string bytes;
        int error;
    } cases[] = {
        {"NULs up to the limit", std::string(32766, '\0') + "a\r\n", 0},
        {"NULs past the limit", std::string(32767, '\0') + "a\r\n", kIllegalFunctionCall},
        {"NULs alone past the limit", std::string(40000, '\0'), kIllegalFunctionCall},
        {"text and NULs past the limit", std::string(20000, 'a') + std::string(20000, '\0'),
         kIllegalFunctionCall},
    };
    for (const Case& c : cases) {
        dir.write("IN.TXT", c.bytes);
        const TextReader reader = open_reader(2, "IN.TXT", false);
        EXPECT_EQ(error_of([&] { reader.read_line(); }), c.error) << c.what;
        close_all(false);
    }
    // An endless input ends at its first line.
    const TextReader zero = open_reader(2, "/dev/zero", false);
    const RunStop stop = testing::stop_of([&] { zero.read_line(); });
    EXPECT_EQ(stop.error, kIllegalFunctionCall);
    EXPECT_NE(stop.diagnostic.find("/dev/zero): a line is longer than 32767 bytes"),
              std::string::npos)
        << stop.diagnostic;
}

TEST_F(Channels, ReaderCountsTheBytesItsLinesTook) {
    // The length is given because the text holds a NUL. The lines take 5, 5, 3 and 5 bytes, 18 in
    // all: the position counts the line ends and also the NUL that is missing from "two".
    dir.write("IN.TXT", std::string("one\r\ntw\0o\nx\r\nthree", 18));
    const TextReader reader = open_reader(2, "IN.TXT", true);
    EXPECT_EQ(reader.position(), 0u);
    reader.read_line();
    EXPECT_EQ(reader.position(), 5u);
    EXPECT_EQ(reader.read_line(), "two");
    EXPECT_EQ(reader.position(), 10u);
    EXPECT_EQ(reader.read_line(), "x");
    EXPECT_EQ(reader.read_line(), "three");
    EXPECT_EQ(reader.position(), 18u);
    EXPECT_TRUE(reader.at_end());
    EXPECT_EQ(error_of([&] { reader.read_line(); }), kInputPastEnd);
}

TEST_F(Channels, WriterEndsLinesWithCrLfAndReplacesTheFileOnlyWhenKept) {
    // The old content is longer than the new, so bytes left over from it would show.
    dir.write("PAGE.HTM", std::string(10000, 'o'));
    TextWriter page = open_page(1, "page.htm");
    page.write_open("<td>");
    page.write_line(std::string(300, 'x'));
    page.write_line("");
    EXPECT_EQ(dir.read("PAGE.HTM"), std::string(10000, 'o')) << "untouched while written";
    close_all(true);
    EXPECT_EQ(dir.read("PAGE.HTM"), "<td>" + std::string(300, 'x') + "\r\n\r\n");

    dir.write("PAGE.HTM", std::string(10000, 'o'));
    open_page(1, "PAGE.HTM");
    close_all(true);
    EXPECT_EQ(dir.read("PAGE.HTM"), "") << "an opened page holds exactly what was written";

    dir.write("PAGE.HTM", "old");
    open_page(1, "PAGE.HTM").write_line("new");
    close_all(false);
    EXPECT_EQ(dir.read("PAGE.HTM"), "old");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"PAGE.HTM"})) << "no temporary file left";
}

TEST_F(Channels, NewPagesAreNamedAsTypedWithTheUmask) {
    // With mask 022 a new file's 0666 becomes 0644. The mask belongs to the whole process, so it
    // is fixed for this test and then put back.
    const mode_t old_mask = umask(022);
    open_page(1, "new-page.html").write_line("x");
    close_all(true);
    umask(old_mask);
    struct stat st {};
    ASSERT_EQ(stat("new-page.html", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(Channels, APageReplacesOnlyTheFileItsNameSpells) {
    // The files in before exist, name is opened, and written is the file that must get the text.
    // The exact name wins over others; a name differing only in case is the same file. utils.html
    // falls back on UTILS.HTM, but not when a file with the long extension is there. Neighbours
    // such as files.htm~ are left alone.
    struct Case {
        Lines before;
        const char* name;
        const char* written;
    } cases[] = {
        {{}, "Files.Htm", "Files.Htm"},
        {{}, "utils.html", "utils.html"},
        {{"files.htm~", "files.htm.bak"}, "files.htm", "files.htm"},
        {{"FILES.HTM", "files.htm~"}, "files.htm", "FILES.HTM"},
        {{}, "ABCDEFGHIJKLM", "ABCDEFGHIJKLM"},
        {{}, "www/../www/utils.html", "utils.html"},
        {{"files.htm~"}, "files.htm", "files.htm"},
        {{"utils.htm.bak"}, "utils.htm", "utils.htm"},
        {{"FILES.HTM"}, "files.htm", "FILES.HTM"},
        {{"Files.htm"}, "files.htm", "Files.htm"},
        {{"UTILS.HTM"}, "utils.html", "UTILS.HTM"},
        {{"UTILS.HTM", "utils.html"}, "utils.html", "utils.html"},
        {{"Utils.Html", "utils.htm"}, "UTILS.HTML", "Utils.Html"},
    };
    for (const Case& c : cases) {
        // Changes the current directory again, so each case starts empty; its end returns to the
        // fixture's directory.
        ScratchDir scratch;
        // Makes www exist, since a page in a missing directory is an error. The entry is therefore
        // expected in the listing below.
        scratch.write("www/.keep", "");
        for (const std::string& entry : c.before) scratch.write("www/" + entry, "old " + entry);
        const std::string name = std::string(c.name).find('/') == std::string::npos
                                     ? "www/" + std::string(c.name)
                                     : std::string(c.name);
        open_page(1, name).write_line("new");
        close_all(true);
        Lines after = c.before;
        // A replaced file adds no entry; only a page under a new name does. A temporary file left
        // behind would make the lists differ.
        if (std::find(after.begin(), after.end(), c.written) == after.end()) {
            after.push_back(c.written);
        }
        after.push_back(".keep");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(scratch.list("www"), after) << c.name;
        EXPECT_EQ(scratch.read("www/" + std::string(c.written)), "new\r\n") << c.name;
        for (const std::string& entry : c.before) {
            if (entry != c.written) {
                EXPECT_EQ(scratch.read("www/" + entry), "old " + entry) << c.name;
            }
        }
    }
}

TEST_F(Channels, ReplacedPagesKeepTheirModeAndLinksStay) {
    dir.write("www/real.htm", "old");
    chmod("www/real.htm", 0640);
    ASSERT_EQ(symlink("www/real.htm", "LINK.HTM"), 0);
    open_page(1, "LINK.HTM").write_line("new");
    close_all(true);
    struct stat st {};
    // lstat looks at the link itself: had the page been renamed over it, a plain file would stand
    // here.
    ASSERT_EQ(lstat("LINK.HTM", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("www/real.htm"), "new\r\n");
    ASSERT_EQ(stat("www/real.htm", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Channels, OpensFailWithTheirRunErrors) {
    dir.write("DATA.TXT", "x");
    dir.write("SUB/F.TXT", "x");
    struct Case {
        const char* what;
        std::function<void()> call;
        int error;
    } cases[] = {
        {"missing file", [] { open_reader(2, "NONE.TXT", true); }, kFileNotFound},
        {"missing directory", [] { open_reader(2, "NODIR\\X.TXT", true); }, kPathNotFound},
        {"file as directory", [] { open_reader(2, "DATA.TXT\\X", true); }, kPathNotFound},
        {"directory", [] { open_reader(2, "SUB", false); }, kPathFileAccessError},
        {"empty name", [] { open_reader(2, "", false); }, kBadFileNameOrNumber},
        {"wildcard", [] { open_reader(2, "*.TXT", false); }, kBadFileName},
        {"channel 0", [] { open_reader(0, "DATA.TXT", false); }, kBadFileNameOrNumber},
        {"channel 256", [] { open_page(256, "X.HTM"); }, kBadFileNameOrNumber},
        {"unmapped drive", [] { open_reader(2, "Q:\\X.TXT", false); }, kDeviceUnavailable},
        {"printer", [] { open_page(1, "LPT1:"); }, kDeviceUnavailable},
        {"writing the keyboard", [] { open_page(1, "KYBD:"); }, kBadFileMode},
        {"reading the screen", [] { open_reader(2, "SCRN:", false); }, kBadFileMode},
        {"page in missing dir", [] { open_page(1, "NODIR/X.HTM"); }, kPathNotFound},
        {"page is a directory", [] { open_page(1, "SUB"); }, kPathFileAccessError},
        {"records missing", [] { open_records(1, "FILECFG.PRO", 266); }, kFileNotFound},
        {"above the root", [] { open_reader(2, "../../../../../../../../../../../X", false); },
         kBadFileName},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(c.call), c.error) << c.what;
        // Frees the channel number for the next case, even if an open succeeded against
        // expectation.
        close_all(false);
    }
    EXPECT_FALSE(dir.exists("FILECFG.PRO")) << "a missing configuration is never created";
}

TEST_F(Channels, ChannelsAreUsedAsTheyWereOpened) {
    dir.write("DATA.TXT", "x\r\n");
    const TextReader reader = open_reader(2, "DATA.TXT", false);
    EXPECT_EQ(error_of([] { open_reader(2, "DATA.TXT", false); }), kFileAlreadyOpen);
    // The file is already being read on channel 2, so the name in another case must be recognized
    // as the same file.
    EXPECT_EQ(error_of([] { open_page(1, "data.txt"); }), kFileAlreadyOpen);
    // A handle can be made from a bare channel number, so the mode has to be checked when it is
    // used.
    EXPECT_EQ(error_of([] { TextWriter{2}.write_line("x"); }), kBadFileMode);
    const TextWriter writer = open_page(1, "OUT.HTM");
    EXPECT_EQ(error_of([] { TextReader{1}.at_end(); }), kBadFileMode);
    EXPECT_EQ(error_of([] { TextReader{3}.at_end(); }), kBadFileNameOrNumber);
    close_channel(2);
    close_channel(2);
    EXPECT_EQ(error_of([&] { reader.read_line(); }), kBadFileNameOrNumber);
    close_all(false);
    close_all(false);
    (void)writer;
}

TEST_F(Channels, DrivesMapToHostDirectories) {
    dir.write("c/pb/FileCfg.Pro", "record");
    setenv("TRAVEX_DRIVE_C", (dir.path() + "/c").c_str(), 1);
    const TextReader reader = open_reader(2, "C:\\PB\\FILECFG.PRO", true);
    EXPECT_EQ(reader.read_line(), "record");
    close_channel(2);
    EXPECT_EQ(open_reader(2, "c:pb\\filecfg.pro", true).read_line(), "record");
    close_channel(2);
    // The open after this fails, so the mapping is looked up anew and not remembered from the
    // earlier opens.
    unsetenv("TRAVEX_DRIVE_C");
    EXPECT_EQ(error_of([] { open_reader(2, "C:\\PB\\FILECFG.PRO", true); }), kDeviceUnavailable);
}

TEST_F(Channels, AWriterHoldingTheListingRefusesTheSharedOpen) {
    dir.write("LIST.BBS", "x\r\n");
    dir.write("FILECFG.PRO", std::string(266, '\0'));
    // The locks are held by other processes, as fcntl locks do not conflict within one. The checks
    // below are EXPECTs, which go on after a failure, so the holders are still ended.
    const int holder = testing::hold_write_lock(dir.path() + "/LIST.BBS");
    const int config_holder = testing::hold_write_lock(dir.path() + "/FILECFG.PRO");
    EXPECT_EQ(error_of([] { open_reader(2, "LIST.BBS", true); }), kPermissionDenied);
    EXPECT_EQ(error_of([] { open_records(1, "FILECFG.PRO", 266); }), kPermissionDenied);
    EXPECT_EQ(error_of([] { open_reader(2, "LIST.BBS", false); }), 0) << "templates share";
    testing::release_lock(holder);
    testing::release_lock(config_holder);
}

TEST_F(Channels, AFullDiskIsDiskFullAndAFullDeviceADeviceError) {
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Ignored, so that a write past the limit fails with an error instead of killing the test
    // program.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &small);
    const TextWriter page = open_page(1, "BIG.HTM");
    const int error = error_of([&] {
        // 1000 lines of 202 bytes make 202000, about twice the limit. The close is inside the call
        // because buffered bytes may fail only then.
        for (int i = 0; i < 1000; ++i) page.write_line(std::string(200, 'x'));
        close_all(true);
    });
    // Only the soft limit was lowered, so it can be raised again. This comes before the checks,
    // whose own output could meet the limit too.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(error, kDiskFull);
    close_all(false);
    EXPECT_EQ(dir.list(), std::vector<std::string>{});

    // Writes to /dev/full fail for want of space, yet a device must give the device error and not
    // kDiskFull. The page stays open for TearDown to close.
    const TextWriter full = open_page(1, "/dev/full");
    EXPECT_EQ(error_of([&] { full.write_line("x"); }), kDeviceIoError);
}

}  // namespace
}  // namespace travex
