// Every run error that can arise on Linux, provoked through a real run: the report, the exit
// status, and the page exactly as it was before, with no temporary file beside it.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <regex>

#include "support/fixture.h"

namespace travex {
namespace {

using testing::crlf;
using testing::filecfg;
using testing::ScratchDir;

// Each check compares the page with these bytes after a failed run, so even a truncation or a
// changed line ending would show.
const std::string kOldPage = "yesterday's page\r\n";

// The tree every fault starts from: areas 1 to 7 of PB/FILECFG.PRO, their listings, and the page
// WWW/FILES.HTM as the last good run left it.
struct Tree {
    // The order of the records gives the areas their numbers, and the rows of kFaults pick them by
    // number: 2 names a listing that is not written here, 3 has no path, 4 a wildcard, 5 climbs
    // above the root, 6 uses an unmapped drive and 7 has the overlong line. Add new records at the
    // end, and change the "holds 7 areas" text with them.
    Tree() {
        dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LISTS\\FILES.BBS", ""},
                                             {"C:\\LISTS\\GONE.BBS", ""},
                                             {"", ""},
                                             {"C:\\LISTS\\*.BBS", ""},
                                             {"C:\\..\\X.BBS", ""},
                                             {"Q:\\FILES.BBS", ""},
                                             {"C:\\LISTS\\LONG.BBS", ""}}));
        dir.write("LISTS/FILES.BBS", crlf({"A.ZIP [1] one", "B.ZIP [2] two"}));
        // The line comes to 6 + 40000 = 40006 bytes, well past the limit of 32767 that the report
        // for area 7 quotes.
        dir.write("LISTS/LONG.BBS", "L.ZIP " + std::string(40000, 'x') + "\r\n");
        dir.write("WWW/FILES.HTM", kOldPage);
    }
    // This member must stay first: members are initialised in the order they are declared, and env
    // below is built from dir.path().
    ScratchDir dir;
    // Setups overwrite these by position, index 1 for the area and index 3 for the page, so
    // further options have to go in behind index 3.
    std::vector<std::string> args{"-A", "1", "-D", "WWW/FILES.HTM", "-B", "/dl/"};
    testing::Environment env = testing::board_env(dir.path());
    // Setups put the limits of the run here, such as its user, its largest file or its number of
    // open files.
    testing::Launch how;
    // The default is an empty lambda rather than an empty std::function, because the test calls it
    // for rows that set nothing, and calling an empty function throws.
    std::function<void()> cleanup = [] {};   // right after the run
    std::function<void()> teardown = [] {};  // after the checks
    bool skipped = false;                    // the fault cannot be made on this machine
    // The body of a destructor runs before the members are destroyed, so teardown can still
    // unmount or inspect things inside dir. It runs however the scope is left.
    ~Tree() { teardown(); }
};

// A setup that has another program lock `relative` for writing during the run.
std::function<void(Tree&)> locked(const std::string& relative) {
    // The name is captured by value, as the string made from the literal in kFaults is gone long
    // before the test calls the setup.
    return [relative](Tree& t) {
        // The lock is taken during setup and its handle kept in cleanup, so it covers the whole
        // run and is released before the files are compared.
        const int holder = testing::hold_write_lock(t.dir.path() + "/" + relative);
        t.cleanup = [holder] { testing::release_lock(holder); };
    };
}

// A setup that makes `relative` a symbolic link to an endless device, and publishes `area`.
std::function<void(Tree&)> endless(const std::string& relative, const std::string& device,
                                   const char* area = "1") {
    // The captures are copies for the same reason as in locked: the closure outlives the call that
    // made it.
    return [relative, device, area](Tree& t) {
        const std::string path = t.dir.path() + "/" + relative;
        // symlink fails if the name already exists, so an earlier file has to go first. The result
        // is ignored because the name may well be absent, as GONE.BBS is.
        unlink(path.c_str());
        // A failed ASSERT returns from this lambda alone. The test records the failure and still
        // goes on to run the program.
        ASSERT_EQ(symlink(device.c_str(), path.c_str()), 0);
        t.args[1] = area;
    };
}

// The tree is read at the moment of the call, so whatever a setup changed in args, env or how
// takes effect.
testing::RunResult run(Tree& tree) {
    return testing::run_travex(tree.dir.path(), tree.args, tree.env, tree.how);
}

// The message is pasted unescaped into a regular expression, so it must not hold characters that
// are special there. The name serves just to identify the row in the output.
struct Fault {
    const char* name;
    std::function<void(Tree&)> setup;
    const char* message;
    int status;
    // What the one line on standard error says after "travex: ", "@" standing for the tree's
    // directory; empty where only its form is checked.
    std::string says = "";
};

// The number is passed as text, so that rows can also give forms such as "&HFFFF", "1E39" or
// "2.5%" that the program itself must parse.
void area(Tree& t, const char* number) {
    t.args[1] = number;
}

// Each row is run on a Tree of its own, so a setup may damage it freely. A row without the last
// field has the text on standard error checked for its form alone.
const Fault kFaults[] = {
    {"PROBOARD names a missing directory", [](Tree& t) { t.env["PROBOARD"] = "C:\\NOPE"; },
     "Path not found", 76},
    {"the page's directory is missing", [](Tree& t) { t.args[3] = "NOWHERE/FILES.HTM"; },
     "Path not found", 76, "NOWHERE/FILES.HTM (@/NOWHERE/FILES.HTM): No such file or directory"},
    {"PROBOARD is a Linux directory without FILECFG.PRO",
     [](Tree& t) { t.env["PROBOARD"] = t.dir.path() + "/LISTS"; }, "File not found", 53,
     "@/LISTS/FILECFG.PRO: No such file or directory (PROBOARD=@/LISTS)"},
    {"FILECFG.PRO is missing", [](Tree& t) { unlink((t.dir.path() + "/PB/FILECFG.PRO").c_str()); },
     "File not found", 53,
     "C:\\PB\\FILECFG.PRO (@/PB/FILECFG.PRO): No such file or directory (PROBOARD=C:\\PB)"},
    {"PROBOARD is not set", [](Tree& t) { t.env.erase("PROBOARD"); }, "File not found", 53,
     "\\FILECFG.PRO (/FILECFG.PRO): No such file or directory (PROBOARD is not set; set it to "
     "ProBoard's system directory)"},
    {"the listing is missing", [](Tree& t) { area(t, "2"); }, "File not found", 53,
     "C:\\LISTS\\GONE.BBS (@/LISTS/GONE.BBS): No such file or directory"},
    {"area 0.3", [](Tree& t) { area(t, "0.3"); }, "Bad record number", 63},
    {"area -1", [](Tree& t) { area(t, "&HFFFF"); }, "Bad record number", 63},
    {"area 16146495", [](Tree& t) { area(t, "16146495"); }, "Bad record number", 63},
    {"an empty listing path", [](Tree& t) { area(t, "3"); }, "Bad file name or number", 52,
     "area 3 of C:\\PB\\FILECFG.PRO has no listing path and no download directory"},
    {"an area beyond the last record", [](Tree& t) { area(t, "9"); }, "Bad file name or number", 52,
     "area 9 is beyond the last record of C:\\PB\\FILECFG.PRO, which holds 7 areas"},
    {"an area beyond the only record",
     [](Tree& t) {
         // With a single record left, area 2 is already out of range, and the report has to say "1
         // area" in the singular.
         t.dir.write("PB/FILECFG.PRO", filecfg({{"C:\\LISTS\\FILES.BBS", ""}}));
         area(t, "2");
     },
     "Bad file name or number", 52,
     "area 2 is beyond the last record of C:\\PB\\FILECFG.PRO, which holds 1 area"},
    {"a destination of blanks", [](Tree& t) { t.args[3] = "   "; }, "Bad file name or number", 52},
    {"a listing path with a wildcard", [](Tree& t) { area(t, "4"); }, "Bad file name", 64},
    {"a listing path above the root", [](Tree& t) { area(t, "5"); }, "Bad file name", 64},
    {"a drive without its mapping", [](Tree& t) { area(t, "6"); }, "Device unavailable", 68,
     "drive Q: is not mapped; set TRAVEX_DRIVE_Q to its Linux directory"},
    {"PROBOARD on a drive without its mapping", [](Tree& t) { t.env["PROBOARD"] = "D:\\PB"; },
     "Device unavailable", 68},
    {"a drive mapped to a file",
     [](Tree& t) { t.env["TRAVEX_DRIVE_C"] = t.dir.path() + "/LISTS/FILES.BBS"; },
     "Device unavailable", 68, "TRAVEX_DRIVE_C=@/LISTS/FILES.BBS is not a directory"},
    {"a drive mapped to a missing directory",
     [](Tree& t) { t.env["TRAVEX_DRIVE_C"] = t.dir.path() + "/NOPE"; }, "Device unavailable", 68,
     "TRAVEX_DRIVE_C=@/NOPE: No such file or directory"},
    {"a drive mapped to a relative path", [](Tree& t) { t.env["TRAVEX_DRIVE_C"] = "srv/c"; },
     "Device unavailable", 68,
     "TRAVEX_DRIVE_C=srv/c: No such file or directory (a relative path: give the directory from "
     "/)"},
    {"PROBOARD with a name the DOS rules refuse", [](Tree& t) { t.env["PROBOARD"] = "C:\\P<B"; },
     "Bad file name", 64,
     "C:\\P<B\\FILECFG.PRO (@/P<B/FILECFG.PRO): a part of it breaks the DOS name rules and no "
     "entry has it as typed (PROBOARD=C:\\P<B)"},
    {"the listing locked by another process", locked("LISTS/FILES.BBS"), "Permission denied", 70,
     "C:\\LISTS\\FILES.BBS (@/LISTS/FILES.BBS): locked by another program"},
    {"FILECFG.PRO locked by another process", locked("PB/FILECFG.PRO"), "Permission denied", 70},
    {"a listing without read permission",
     [](Tree& t) {
         // The run may be under another user, who needs to read and search the top directory;
         // otherwise the fault would strike there and not at the listing.
         chmod(t.dir.path().c_str(), 0755);
         chmod((t.dir.path() + "/LISTS/FILES.BBS").c_str(), 0);
         if (geteuid() == 0) t.how.uid = 65534;  // root reads anything: run as nobody
     },
     "Path/File access error", 75},
    {"a page the run may not write",
     [](Tree& t) {
         chmod(t.dir.path().c_str(), 0755);
         // With the directory open to everyone, a new file could be made and renamed over the
         // page. The refusal must therefore come from the page's own mode 0444.
         chmod((t.dir.path() + "/WWW").c_str(), 0777);
         chmod((t.dir.path() + "/WWW/FILES.HTM").c_str(), 0444);
         if (geteuid() == 0) t.how.uid = 65534;
     },
     "Path/File access error", 75},
    {"a directory on the listing's path that may not be searched",
     [](Tree& t) {
         chmod(t.dir.path().c_str(), 0755);
         chmod((t.dir.path() + "/LISTS").c_str(), 0700);
         // Capturing the tree by reference is sound here, since the test calls cleanup while the
         // tree is still in scope.
         t.cleanup = [&t] { chmod((t.dir.path() + "/LISTS").c_str(), 0755); };
         if (geteuid() == 0) t.how.uid = 65534;
     },
     "Path/File access error", 75},
    {"a page directory with no inode left for the new page",
     [](Tree& t) {
         // Only root can mount a file system that small; elsewhere the fault cannot be made.
         const std::string www = t.dir.path() + "/WWW";
         unlink((www + "/FILES.HTM").c_str());
         // The root directory of the tmpfs takes one of the two inodes and the page the other, so
         // no further file can be created beside the page.
         if (mount("tmpfs", www.c_str(), "tmpfs", 0, "size=64k,nr_inodes=2") != 0) {
             t.skipped = true;
             t.dir.write("WWW/FILES.HTM", kOldPage);
             return;
         }
         // This must follow the mount: the page has to lie inside the new file system, which hides
         // whatever the directory held before.
         t.dir.write("WWW/FILES.HTM", kOldPage);
         // Unmounting belongs in teardown and not in cleanup, because the checks after the run
         // still read the page from the mounted file system.
         t.teardown = [www] { umount(www.c_str()); };
     },
     "Too many files", 67},
    {"a template that is a directory", [](Tree& t) { t.dir.write("TRVXHEAD.HTM/x", ""); },
     "Path/File access error", 75},
    {"the disk fills while the page is written",
     [](Tree& t) {
         std::vector<std::string> lines;
         // The descriptions alone make 400 * 200 = 80,000 characters, far more than the 32,768 set
         // below, so the limit is reached in the middle of the page.
         for (int i = 0; i < 400; ++i) {
             lines.push_back("F" + std::to_string(i) + ".ZIP " + std::string(200, 'd'));
         }
         t.dir.write("LISTS/FILES.BBS", crlf(lines));
         t.how.file_size = 32768;
     },
     "Disk full", 61},
    {"/dev/full as the page", [](Tree& t) { t.args[3] = "/dev/full"; }, "Device I/O error", 57},
    {"the page is the listing", [](Tree& t) { t.args[3] = "C:\\LISTS\\FILES.BBS"; },
     "File already open", 55},
    {"the page is FILECFG.PRO", [](Tree& t) { t.args[3] = "PB/filecfg.pro"; }, "File already open",
     55},
    {"the page is the head template",
     [](Tree& t) {
         // The file is in lower case and the page is given in upper case, so the clash is found
         // only if names are matched without regard to case.
         t.dir.write("trvxhead.htm", "<h1>head</h1>\r\n");
         t.args[3] = "TRVXHEAD.HTM";
     },
     "File already open", 55},
    {"a listing line over 32,767 characters", [](Tree& t) { area(t, "7"); },
     "Illegal function call", 5,
     "C:\\LISTS\\LONG.BBS (@/LISTS/LONG.BBS): a line is longer than 32767 bytes"},
    {"/dev/zero as the listing", endless("LISTS/GONE.BBS", "/dev/zero", "2"),
     "Illegal function call", 5,
     "C:\\LISTS\\GONE.BBS (@/LISTS/GONE.BBS): a line is longer than 32767 bytes"},
    {"/dev/full as the listing", endless("LISTS/GONE.BBS", "/dev/full", "2"),
     "Illegal function call", 5},
    {"/dev/zero as the head template", endless("TRVXHEAD.HTM", "/dev/zero"),
     "Illegal function call", 5,
     ".\\TRVXHEAD.HTM (@/TRVXHEAD.HTM): a line is longer than 32767 bytes"},
    {"/dev/zero as FILECFG.PRO",
     [](Tree& t) {
         // Writing a file into it creates the directory ZERO, which must exist before the link can
         // be put there.
         t.dir.write("ZERO/.keep", "");
         // The setup that endless returns is called at once on this tree. The real PB/FILECFG.PRO
         // stays untouched, so the later comparison still holds.
         endless("ZERO/FILECFG.PRO", "/dev/zero")(t);
         t.env["PROBOARD"] = "C:\\ZERO";
     },
     "Path/File access error", 75,
     "C:\\ZERO\\FILECFG.PRO (@/ZERO/FILECFG.PRO): not a regular file"},
    {"a block device as the page",
     [](Tree& t) {
         // Only root can make a device node.
         const std::string node = t.dir.path() + "/BLOCK";
         // On failure the setup returns before teardown is set, so a skipped row does not go
         // looking for a node that was not made.
         if (mknod(node.c_str(), S_IFBLK | 0600, makedev(7, 250)) != 0) {
             t.skipped = true;
             return;
         }
         t.args[3] = "BLOCK";
         // This runs from the destructor, after the other checks, and confirms that the run has
         // not replaced the device node with an ordinary file.
         t.teardown = [node] {
             struct stat st {};
             EXPECT_TRUE(stat(node.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) << "left as it is";
         };
     },
     "Path/File access error", 75,
     "BLOCK (@/BLOCK): neither a file, a character device nor a FIFO, so no page"},
    {"a socket as the page",
     [](Tree& t) {
         const std::string path = t.dir.path() + "/SOCKET";
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // copy adds no terminating zero. The zeroed structure and the byte held back supply it.
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         // It is bind that creates the socket's entry in the directory, so the page name exists
         // from here on.
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         t.args[3] = "SOCKET";
         t.teardown = [fd, path] {
             struct stat st {};
             EXPECT_TRUE(stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) << "left as it is";
             close(fd);
         };
     },
     "Path/File access error", 75},
    {"an unknown code page",
     [](Tree& t) {
         // The position two from the end is that of "-B", giving -A 1 -D page -C 1252 -B /dl/, and
         // indexes 1 and 3 keep their meaning.
         t.args.insert(t.args.end() - 2, {"-C", "1252"});
     },
     "Illegal function call", 5},
    {"an area number beyond single precision", [](Tree& t) { area(t, "1E39"); }, "Overflow", 6},
    {"a type mark that does not fit", [](Tree& t) { area(t, "2.5%"); }, "Type mismatch", 13},
};

// The order matters: setup, snapshot of the inputs, run, cleanup, then the comparisons. Checks are
// EXPECTs that carry the row's name, so one failing row does not hide the rest.
TEST(Faults, EachEndsWithItsReportAndStatusAndLosesNothing) {
    for (const Fault& fault : kFaults) {
        Tree tree;
        fault.setup(tree);
        if (tree.skipped) {
            std::cout << "not provoked on this machine: " << fault.name << "\n";
            continue;
        }
        // The snapshot is taken after the setup, since some setups rewrite these files. What
        // counts is that the run changes nothing.
        const std::string listing = tree.dir.read("LISTS/FILES.BBS");
        const std::string config = tree.dir.read("PB/FILECFG.PRO");
        const testing::RunResult result = run(tree);
        tree.cleanup();
        // In this grammar "[^]" matches every character, line ends included, which "." does not.
        // As regex_match has to cover the whole console, the report must start a line and be the
        // last thing printed.
        const std::regex report(std::string("[^]*\r\n") + fault.message +
                                " in module TRAVEX   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
        EXPECT_TRUE(std::regex_match(result.console, report)) << fault.name << ":\n"
                                                              << result.console;
        EXPECT_EQ(result.status, fault.status) << fault.name;
        // The single line end at the close of the pattern means that a second line on standard
        // error fails the check.
        const std::regex one_line("travex: [^\n]+\n");
        EXPECT_TRUE(std::regex_match(result.errors, one_line))
            << fault.name << ": " << result.errors;
        if (!fault.says.empty()) {
            std::string says = fault.says;
            // The search resumes behind the inserted path, so an "@" within the path itself is not
            // expanded again. A text such as "@/LISTS/FILECFG.PRO: ... (PROBOARD=@/LISTS)" takes
            // two rounds.
            for (std::size_t at = says.find('@'); at != std::string::npos;
                 at = says.find('@', at + tree.dir.path().size())) {
                says.replace(at, 1, tree.dir.path());
            }
            EXPECT_EQ(result.errors, "travex: " + says + "\n") << fault.name;
        }
        EXPECT_EQ(tree.dir.read("WWW/FILES.HTM"), kOldPage) << fault.name;
        // Comparing the full list of names, not just the page, is what reveals a temporary file
        // left behind.
        EXPECT_EQ(tree.dir.list("WWW"), std::vector<std::string>{"FILES.HTM"}) << fault.name;
        chmod((tree.dir.path() + "/LISTS/FILES.BBS").c_str(), 0644);
        EXPECT_EQ(tree.dir.read("LISTS/FILES.BBS"), listing) << fault.name;
        EXPECT_EQ(tree.dir.read("PB/FILECFG.PRO"), config) << fault.name;
        // An empty config stands for the row that deleted FILECFG.PRO, where PB must stay empty;
        // otherwise the file must be alone there.
        EXPECT_EQ(tree.dir.list("PB").size(), config.empty() ? 0u : 1u)
            << fault.name << ": nothing is created beside the configuration";
    }
}

// A page that is one of the files the run reads, by any spelling the lookup finds, a link or a
// hard link: the run stops with 55 as the page is to be opened, and every file stays as it was.
TEST(Faults, APageThatTheRunReadsIsFileAlreadyOpen) {
    struct Case {
        const char* page;
        const char* replaces;  // the file the run reads, as the name rules give it
        // When set, the run also gets "-L", and the outcome must be the same.
        bool board = false;
    } cases[] = {
        {"PB/FILECFG.PRO", "C:\\PB\\FILECFG.PRO"},
        {"pb/filecfg.pro", "C:\\PB\\FILECFG.PRO"},
        {"C:\\PB\\FILECFG.PRO", "C:\\PB\\FILECFG.PRO"},
        {"CFG.LNK", "C:\\PB\\FILECFG.PRO"},
        {"CFG.TWO", "C:\\PB\\FILECFG.PRO"},
        {"C:\\LISTS\\FILES.BBS", "C:\\LISTS\\FILES.BBS"},
        {"c:lists\\files.bbs", "C:\\LISTS\\FILES.BBS"},
        {"lists/files.bbs", "C:\\LISTS\\FILES.BBS"},
        {"LISTS/FILES.BBS", "C:\\LISTS\\FILES.BBS", true},
        {"TRVXHEAD.HTM", ".\\TRVXHEAD.HTM"},
        {"trvxhead.htm", ".\\TRVXHEAD.HTM", true},
        {"TRVXFOOT.HTM", ".\\TRVXFOOT.HTM"},
    };
    for (const Case& c : cases) {
        Tree tree;
        // The head is stored in lower case and the foot in upper case, while the run reports both
        // in upper case.
        tree.dir.write("trvxhead.htm", "<h1>head</h1>\r\n");
        tree.dir.write("TRVXFOOT.HTM", "</html>\r\n");
        // A relative link target is resolved from the directory that holds the link, so this one
        // leads to PB below the tree's root.
        ASSERT_EQ(symlink("PB/FILECFG.PRO", (tree.dir.path() + "/CFG.LNK").c_str()), 0);
        // A hard link has a path of its own and nothing to follow, so comparing names cannot
        // expose it; the identity of the file must be compared.
        ASSERT_EQ(link((tree.dir.path() + "/PB/FILECFG.PRO").c_str(),
                       (tree.dir.path() + "/CFG.TWO").c_str()),
                  0);
        tree.args[3] = c.page;
        if (c.board) tree.args.push_back("-L");
        // The list is taken once the links and templates exist, so that it can be compared as a
        // whole after the run.
        const std::vector<std::string> before = tree.dir.list();
        const std::string config = tree.dir.read("PB/FILECFG.PRO");
        const std::string listing = tree.dir.read("LISTS/FILES.BBS");
        const testing::RunResult result = run(tree);
        // Four backslashes in the source become two in the expression and match one on the
        // console. The text also fixes the moment of the stop: configuration and listing have been
        // read, and the header step has begun.
        const std::regex console(
            "Reading FILECFG.PRO...done.\r\nReading C:\\\\LISTS\\\\FILES.BBS...done.\r\n"
            "Loading header file...\r\nFile already open in module TRAVEX   at address "
            "[0-9A-F]{4}:[0-9A-F]{4}\r\n");
        EXPECT_TRUE(std::regex_match(result.console, console)) << c.page << ":\n" << result.console;
        EXPECT_EQ(result.status, 55) << c.page;
        // Searching backwards from position 0 can match at the very start or not at all, so this
        // tests for a prefix.
        EXPECT_EQ(result.errors.rfind("travex: the page ", 0), 0u) << result.errors;
        EXPECT_NE(result.errors.find(std::string(" would replace ") + c.replaces +
                                     ", which the run reads\n"),
                  std::string::npos)
            << c.page << ": " << result.errors;
        EXPECT_EQ(tree.dir.read("PB/FILECFG.PRO"), config) << c.page;
        EXPECT_EQ(tree.dir.read("LISTS/FILES.BBS"), listing) << c.page;
        EXPECT_EQ(tree.dir.read("trvxhead.htm"), "<h1>head</h1>\r\n") << c.page;
        EXPECT_EQ(tree.dir.read("TRVXFOOT.HTM"), "</html>\r\n") << c.page;
        EXPECT_EQ(tree.dir.list(), before) << c.page;
        EXPECT_EQ(tree.dir.list("LISTS"), (std::vector<std::string>{"FILES.BBS", "LONG.BBS"}))
            << c.page;
        EXPECT_EQ(tree.dir.list("PB"), std::vector<std::string>{"FILECFG.PRO"}) << c.page;
    }
}

// Too few descriptors, at each open in turn: the limit is raised one by one from where the program
// can just be loaded to where the run succeeds, and every run that fails on the way fails at an
// open with that open's run error, says "Too many open files" and loses nothing.
TEST(Faults, RunningOutOfDescriptorsAtEachOpen) {
    struct Open {
        const char* phase;  // the console line the run had begun
        int status;
    };
    // The order is part of the expectation. The last two share a console line and are told apart
    // by their status, 67 against 53.
    const Open kOpens[] = {
        {"Reading FILECFG.PRO...", 75},
        {"Reading C:\\LISTS\\FILES.BBS...", 53},
        {"Loading header file...", 67},  // the page
        {"Loading header file...", 53},  // the head template
    };
    std::vector<std::pair<std::string, int>> seen;
    // A value other than 0 lets the loop begin, and 0 later ends it.
    int status = -1;
    // A limit of 3 leaves room for the standard streams, descriptors 0 to 2, and nothing else. The
    // bound of 64 ends the test if no run succeeds.
    for (unsigned long limit = 3; limit < 64 && status != 0; ++limit) {
        Tree tree;
        tree.dir.write("TRVXHEAD.HTM", "<html>\r\n");
        tree.dir.write("TRVXFOOT.HTM", "</html>\r\n");
        tree.how.open_files = limit;
        const testing::RunResult result = run(tree);
        status = result.status;
        // This has to come before the checks below, as a run that succeeds is meant to replace the
        // old page.
        if (status == 0) break;
        if (result.console.empty()) continue;  // too few for the program to be loaded at all
        // The console ends in a line end at size - 2, so starting at size - 3 skips it and finds
        // the one just before the report.
        const std::size_t report = result.console.rfind("\r\n", result.console.size() - 3);
        // This finds the start of the line before the report, or npos if that is the first line.
        // With "Reading FILECFG.PRO..." first, report is 22, line is npos and the phase is
        // characters 0 to 21. Once "done." and the next line follow, line is 27 and the phase
        // starts at 29.
        const std::size_t line = result.console.rfind("\r\n", report - 1);
        const std::string phase =
            result.console.substr(line == std::string::npos ? 0 : line + 2,
                                  report - (line == std::string::npos ? 0 : line + 2));
        // Several limits in a row may fail at the same open and count once. A return to an earlier
        // phase would be added again and break the final comparison.
        if (seen.empty() || seen.back() != std::make_pair(phase, status)) {
            seen.emplace_back(phase, status);
        }
        EXPECT_NE(result.errors.find(": Too many open files\n"), std::string::npos)
            << limit << ": " << result.errors;
        EXPECT_EQ(tree.dir.read("WWW/FILES.HTM"), kOldPage) << limit;
        EXPECT_EQ(tree.dir.list("WWW"), std::vector<std::string>{"FILES.HTM"}) << limit;
    }
    // If the loop ran out at 64, status still holds the last failure and this reports it.
    EXPECT_EQ(status, 0) << "enough descriptors for the whole run";
    std::vector<std::pair<std::string, int>> expected;
    for (const Open& open : kOpens) expected.emplace_back(open.phase, open.status);
    // Comparing the sequences checks both that each open failed in its turn and that no other
    // phase or status turned up between them.
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace travex
