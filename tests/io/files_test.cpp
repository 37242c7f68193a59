/*
 * Exercises reading listings and replacing pages against real files in a scratch directory. Input
 * goes through open_reader and TextReader, which split bytes into lines and bound their length.
 * Output goes through open_page and PageFile, which gather text in a temporary file that becomes
 * the page at commit and vanishes otherwise. The tests then look at the directory itself: its
 * contents, names, modes and links. Failures are compared as run errors through error_of, where 0
 * means that the call succeeded, or through stop_of when the diagnostic matters too.
 */
#include "io/page_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "host/page_file.h"
#include "io/reader.h"
#include "io/records.h"
#include "support/fixture.h"
#include "support/stops.h"

namespace travex {
namespace {

using testing::error_of;
using testing::ScratchDir;

// The tests use relative names, so they depend on the scratch directory being the current
// directory while it lives. Opens go through the same run state within a test.
class Files : public ::testing::Test {
  protected:
    // Asks at_end before each read, because reading past the end is an error; an empty file
    // therefore gives no lines rather than one empty line.
    std::vector<std::string> lines_of(const std::string& bytes) {
        dir.write("IN.TXT", bytes);
        TextReader reader = open_reader(run, "IN.TXT", false);
        std::vector<std::string> lines;
        while (!reader.at_end()) lines.push_back(reader.read_line());
        return lines;
    }
    // open_page takes a canonical name, while open_reader is given the name as typed, so the
    // conversion happens here.
    PageFile page(const std::string& name) { return open_page(run, canonical_name(name)); }

    ScratchDir dir;
    RunState run;
};

using Lines = std::vector<std::string>;

// The largest file this process may write, `bytes` while it stands; exceeding it is a full disk.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        // By default SIGXFSZ ends the process; when it is ignored, the write that passes the limit
        // fails with an error that the code under test can report.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Lowers the soft limit alone. The hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
    struct rlimit old {};
};

TEST_F(Files, ReaderSplitsLinesByTheCrLfNulAndCtrlZRules) {
    // The CR is byte 4096 and the LF byte 4097, so a read of 4096 bytes ends between them; the
    // pair must still count as one line end.
    const std::string block_edge = std::string(4095, 'x') + "\r\ny";
    // Only CR directly followed by LF is a pair. "a\n\rb" has two line ends and gives "a", "" and
    // "b"; "\r\r\n" is a lone CR and then a pair, giving two empty lines. NULs are dropped from
    // the text, Ctrl-Z ends the input even in the middle of the file, and a final line end adds no
    // further line.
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
    // The first line has the greatest length allowed and the second is one byte longer, so the
    // same reader must accept one and refuse the other.
    dir.write("LONG.TXT", std::string(32767, 'a') + "\r\n" + std::string(32768, 'b'));
    TextReader reader = open_reader(run, "LONG.TXT", false);
    EXPECT_EQ(reader.read_line().size(), 32767u);
    EXPECT_EQ(error_of([&] { reader.read_line(); }), kIllegalFunctionCall);
}

TEST_F(Files, ReaderBoundsEveryLineAsReadNulsIncluded) {
    // NULs are missing from the resulting text but still count towards the limit: 32766 of them
    // and an "a" make 32767 and pass, while one more NUL makes 32768 and fails. An error of 0
    // means that the line was read.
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
        TextReader reader = open_reader(run, "IN.TXT", false);
        EXPECT_EQ(error_of([&] { reader.read_line(); }), c.error) << c.what;
    }
    // An endless input ends at its first line.
    TextReader zero = open_reader(run, "/dev/zero", false);
    // The device delivers NULs without a line end. As they add nothing to the text, counting the
    // bytes read is what stops this call; a bound on the text alone would let it run forever.
    const RunStop stop = testing::stop_of([&] { zero.read_line(); });
    EXPECT_EQ(stop.error, kIllegalFunctionCall);
    EXPECT_NE(stop.diagnostic.find("/dev/zero): a line is longer than 32767 bytes"),
              std::string::npos)
        << stop.diagnostic;
}

TEST_F(Files, ReaderCountsTheBytesItsLinesTook) {
    // The pieces take 5, 5, 3 and 5 bytes, 18 in all. The position includes line ends and the
    // dropped NUL, and follows the lines handed out, not how far the file has been read ahead.
    dir.write("IN.TXT", std::string("one\r\ntw\0o\nx\r\nthree", 18));
    TextReader reader = open_reader(run, "IN.TXT", true);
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

// The page's states: open and untouched while written, committed once, rolled back unless
// committed, and a failed commit that leaves the old page.
TEST_F(Files, APageIsCommittedOnceAndRolledBackUnlessCommitted) {
    // The old page is longer than the new one, so any bytes left over from it would show in the
    // final comparison.
    dir.write("PAGE.HTM", std::string(10000, 'o'));
    {
        PageFile written = page("page.htm");
        written.put("<td>" + std::string(300, 'x') + "\r\n\r\n");
        EXPECT_EQ(dir.read("PAGE.HTM"), std::string(10000, 'o')) << "untouched while written";
        written.commit();
        EXPECT_FALSE(written.is_open());
        EXPECT_EQ(error_of([&] { written.commit(); }), kBadFileMode) << "committed once";
        EXPECT_EQ(error_of([&] { written.put("more"); }), kBadFileMode);
    }
    EXPECT_EQ(dir.read("PAGE.HTM"), "<td>" + std::string(300, 'x') + "\r\n\r\n")
        << "a committed page stays when its owner goes";

    dir.write("PAGE.HTM", std::string(10000, 'o'));
    // Nothing is put before the commit, so the old 10000 bytes must give way to an empty page.
    page("PAGE.HTM").commit();
    EXPECT_EQ(dir.read("PAGE.HTM"), "") << "a committed page holds exactly what was written";

    // The first pass leaves the rollback to the destructor. The second calls roll_back first, so
    // the destructor then meets a page that is already closed and must do nothing more.
    for (const bool explicitly : {false, true}) {
        dir.write("PAGE.HTM", "old");
        {
            PageFile dropped = page("PAGE.HTM");
            dropped.put(std::string(200000, 'n'));
            if (explicitly) dropped.roll_back();
        }
        EXPECT_EQ(dir.read("PAGE.HTM"), "old");
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"PAGE.HTM"})) << "no temporary file left";
    }

    // A temporary file with a name, as file systems without O_TMPFILE have it, goes too.
    {
        const host::Fd here(open(".", O_RDONLY | O_DIRECTORY));
        host::HostFile file;
        ASSERT_TRUE(
            host::open_temporary(here.get(), host::TemporaryKind::named, "PAGE.HTM", file).ok());
        // Moving the host file in hands over its ownership: from here the PageFile has to remove
        // the temporary when it goes out of scope.
        PageFile named(run, canonical_name("PAGE.HTM"), std::move(file));
        named.put("new");
        EXPECT_EQ(dir.list().size(), 2u) << "the temporary file beside the page";
    }
    EXPECT_EQ(dir.read("PAGE.HTM"), "old");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"PAGE.HTM"})) << "no temporary file left";

    PageFile moved = page("PAGE.HTM");
    moved.put("moved\r\n");
    {
        PageFile owner = std::move(moved);
        EXPECT_FALSE(moved.is_open());
        owner.commit();
    }
    // The object moved from no longer owns a file, so rolling it back must leave the page its new
    // owner committed.
    moved.roll_back();
    EXPECT_EQ(dir.read("PAGE.HTM"), "moved\r\n") << "only the page's owner commits or rolls back";
}

TEST_F(Files, AFailedCommitLeavesTheOldPage) {
    dir.write("PAGE.HTM", "old");
    PageFile big = page("PAGE.HTM");
    big.put(std::string(5000, 'x'));  // gathered, not yet written
    {
        // The limit covers just the commit, where the 5000 gathered bytes are first written and
        // run into the limit of 1000. It is lifted before the rollback and the checks.
        const FileSizeLimit limit(1000);
        EXPECT_EQ(error_of([&] { big.commit(); }), kDiskFull);
    }
    big.roll_back();
    EXPECT_EQ(dir.read("PAGE.HTM"), "old");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"PAGE.HTM"});
}

TEST_F(Files, NewPagesAreNamedAsTypedWithTheUmask) {
    const mode_t old_mask = umask(022);
    PageFile made = page("new-page.html");
    made.put("x\r\n");
    made.commit();
    // The mask belongs to the whole process, so it is put back before the assertion, which could
    // leave the test early. The file was created under 022, which turns 0666 into 0644.
    umask(old_mask);
    struct stat st {};
    ASSERT_EQ(stat("new-page.html", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(Files, APageReplacesOnlyTheFileItsNameSpells) {
    // An exact name wins, then one differing in case, then an entry that is the DOS form of the
    // typed name: utils.html replaces UTILS.HTM unless utils.html exists too. The reverse does not
    // hold. files.htm~ would shorten to FILES.HTM, yet writing files.htm must leave it alone and
    // create a new file. New names are kept in full, without cutting them to eight and three
    // characters.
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
        ScratchDir scratch;
        // Makes www exist even when a case starts with no entries; the name is added to the
        // expected list below.
        scratch.write("www/.keep", "");
        for (const std::string& entry : c.before) scratch.write("www/" + entry, "old " + entry);
        // Bare names are placed in www; a name with a slash is already a path and is used as it
        // stands.
        const std::string name = std::string(c.name).find('/') == std::string::npos
                                     ? "www/" + std::string(c.name)
                                     : std::string(c.name);
        RunState in_scratch;
        PageFile written = open_page(in_scratch, canonical_name(name));
        written.put("new\r\n");
        written.commit();
        Lines after = c.before;
        // A replaced entry is already in the list, so the name is added just when the write should
        // have created a new one.
        if (std::find(after.begin(), after.end(), c.written) == after.end()) {
            after.push_back(c.written);
        }
        after.push_back(".keep");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(scratch.list("www"), after) << c.name;
        EXPECT_EQ(scratch.read("www/" + std::string(c.written)), "new\r\n") << c.name;
        // Bystanders must keep their own text, which a comparison of names alone would not show.
        for (const std::string& entry : c.before) {
            if (entry != c.written) {
                EXPECT_EQ(scratch.read("www/" + entry), "old " + entry) << c.name;
            }
        }
    }
}

TEST_F(Files, ReplacedPagesKeepTheirModeAndLinksStay) {
    dir.write("www/real.htm", "old");
    // 0640 differs from the 0644 a new file gets under a mask of 022, so the last check can tell a
    // kept mode from a fresh one.
    chmod("www/real.htm", 0640);
    ASSERT_EQ(symlink("www/real.htm", "LINK.HTM"), 0);
    PageFile written = page("LINK.HTM");
    written.put("new\r\n");
    written.commit();
    struct stat st {};
    // lstat looks at the link itself and stat at its target. A page renamed over LINK.HTM would
    // turn the link into a regular file and leave real.htm old.
    ASSERT_EQ(lstat("LINK.HTM", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("www/real.htm"), "new\r\n");
    ASSERT_EQ(stat("www/real.htm", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Files, OpensFailWithTheirRunErrors) {
    dir.write("DATA.TXT", "x");
    dir.write("SUB/F.TXT", "x");
    RunState& r = run;
    // The cases separate near neighbours: a missing file in an existing directory is
    // kFileNotFound, while a missing directory, or a file used as one, is kPathNotFound. Device
    // names fail by direction, as KYBD: cannot be written and SCRN: cannot be read.
    struct Case {
        const char* what;
        std::function<void()> call;
        int error;
    } cases[] = {
        {"missing file", [&] { open_reader(r, "NONE.TXT", true); }, kFileNotFound},
        {"missing directory", [&] { open_reader(r, "NODIR\\X.TXT", true); }, kPathNotFound},
        {"file as directory", [&] { open_reader(r, "DATA.TXT\\X", true); }, kPathNotFound},
        {"directory", [&] { open_reader(r, "SUB", false); }, kPathFileAccessError},
        {"empty name", [&] { open_reader(r, "", false); }, kBadFileNameOrNumber},
        {"wildcard", [&] { open_reader(r, "*.TXT", false); }, kBadFileName},
        {"unmapped drive", [&] { open_reader(r, "Q:\\X.TXT", false); }, kDeviceUnavailable},
        {"printer", [&] { page("LPT1:"); }, kDeviceUnavailable},
        {"writing the keyboard", [&] { page("KYBD:"); }, kBadFileMode},
        {"reading the screen", [&] { open_reader(r, "SCRN:", false); }, kBadFileMode},
        {"page in missing dir", [&] { page("NODIR/X.HTM"); }, kPathNotFound},
        {"page is a directory", [&] { page("SUB"); }, kPathFileAccessError},
        {"records missing", [&] { open_records(r, canonical_name("FILECFG.PRO"), 266); },
         kFileNotFound},
        {"above the root", [&] { open_reader(r, "../../../../../../../../../../../X", false); },
         kBadFileName},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.call), c.error) << c.what;
    EXPECT_FALSE(dir.exists("FILECFG.PRO")) << "a missing configuration is never created";
}

TEST_F(Files, DrivesMapToHostDirectories) {
    dir.write("c/pb/FileCfg.Pro", "record");
    // The variable names the host directory that stands for drive C. Below it, PB\FILECFG.PRO must
    // find pb/FileCfg.Pro despite the case, with or without a backslash after the colon.
    setenv("TRAVEX_DRIVE_C", (dir.path() + "/c").c_str(), 1);
    EXPECT_EQ(open_reader(run, "C:\\PB\\FILECFG.PRO", true).read_line(), "record");
    EXPECT_EQ(open_reader(run, "c:pb\\filecfg.pro", true).read_line(), "record");
    // The same run state is used again, so the failure shows that the variable is looked up at
    // each open rather than remembered.
    unsetenv("TRAVEX_DRIVE_C");
    EXPECT_EQ(error_of([&] { open_reader(run, "C:\\PB\\FILECFG.PRO", true); }), kDeviceUnavailable);
}

TEST_F(Files, AWriterHoldingTheListingRefusesTheSharedOpen) {
    dir.write("LIST.BBS", "x\r\n");
    dir.write("FILECFG.PRO", std::string(266, '\0'));
    const int holder = testing::hold_write_lock(dir.path() + "/LIST.BBS");
    const int config_holder = testing::hold_write_lock(dir.path() + "/FILECFG.PRO");
    EXPECT_EQ(error_of([&] { open_reader(run, "LIST.BBS", true); }), kPermissionDenied);
    EXPECT_EQ(error_of([&] { open_records(run, canonical_name("FILECFG.PRO"), 266); }),
              kPermissionDenied);
    // Same file and same holder as above; the last argument alone decides whether a writer's lock
    // refuses the open.
    EXPECT_EQ(error_of([&] { open_reader(run, "LIST.BBS", false); }), 0) << "templates share";
    testing::release_lock(holder);
    testing::release_lock(config_holder);
}

TEST_F(Files, AFullDiskIsDiskFullAndAFullDeviceADeviceError) {
    {
        // 1000 lines of 202 bytes make 202000, about twice the limit. Either a put or the commit
        // may hit it, so both are inside the checked call, and the page is destroyed there before
        // the directory is listed.
        const FileSizeLimit limit(100000);
        EXPECT_EQ(error_of([&] {
                      PageFile big = page("BIG.HTM");
                      for (int i = 0; i < 1000; ++i) big.put(std::string(200, 'x') + "\r\n");
                      big.commit();
                  }),
                  kDiskFull);
    }
    EXPECT_EQ(dir.list(), std::vector<std::string>{});

    // This device can be opened but fails every write with ENOSPC. The error is expected from put
    // itself, not at commit, and as a device error although the system's reason is a lack of
    // space.
    PageFile full = page("/dev/full");
    const RunStop stop = testing::stop_of([&] { full.put("x\r\n"); });
    EXPECT_EQ(stop.error, kDeviceIoError);
    EXPECT_NE(stop.diagnostic.find("(/dev/full): No space left on device"), std::string::npos)
        << stop.diagnostic;
}

}  // namespace
}  // namespace travex
