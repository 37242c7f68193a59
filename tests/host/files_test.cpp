#include "host/directories.h"
#include "host/entry_lookup.h"
#include "host/page_file.h"
#include "host/site.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/fixture.h"

namespace travex::host {
namespace {

using travex::testing::ScratchDir;

// What a lookup of `component` finds among `entries` in a fresh directory, or "" for nothing.
std::string found_among(const std::vector<std::string>& entries, const std::string& component,
                        bool wildcards = false) {
    ScratchDir dir;
    for (const std::string& entry : entries) dir.write("d/" + entry, "x");
    const int fd = open((dir.path() + "/d").c_str(), O_RDONLY | O_DIRECTORY);
    std::string found;
    const bool ok = find_entry(fd, component, wildcards, found);
    close(fd);
    // Keyed on ok, so whatever a failed lookup leaves in found is not reported.
    return ok ? found : "";
}

TEST(FindEntry, PrefersExactThenCaseThenTheDosForm) {
    // The DOS form keeps eight characters and a three-character extension. index.htmx and
    // index.html both become INDEX.HTM, and the one that sorts first is expected although it was
    // created last. sysop_account has no dot, so SYSOP_AC is followed by the next three letters,
    // COU. A shortened request such as FILES.BB does not match files.bbs.
    struct Case {
        std::vector<std::string> entries;
        const char* component;
        const char* found;
    } cases[] = {
        {{"readme.txt", "README.TXT"}, "README.TXT", "README.TXT"},
        {{"readme.txt", "Readme.TXT"}, "README.TXT", "Readme.TXT"},
        {{"index.html", "INDEX.HTM.bak"}, "INDEX.HTM", "index.html"},
        {{"index.htmx", "index.html"}, "INDEX.HTM", "index.html"},
        {{"index.html", "Index.htm"}, "INDEX.HTM", "Index.htm"},
        {{"sysop_account"}, "SYSOP_AC.COU", "sysop_account"},
        {{"files.bbs"}, "FILES.BB", ""},
        {{".files.bbs"}, "FILES.BBS", ""},
        {{"a.tar.gz"}, "A.TAR", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(found_among(c.entries, c.component), c.found) << c.component;
    }
}

TEST(FindEntry, WildcardsMatchTheDosFormsAndSkipHiddenNames) {
    EXPECT_EQ(found_among({"b.htm", "a.htm"}, "*.HTM", true), "a.htm");
    EXPECT_EQ(found_among({".a.htm"}, "*.HTM", true), "");
    EXPECT_EQ(found_among({"trvxhead.htm"}, "TRVX????.HTM", true), "trvxhead.htm");
    EXPECT_EQ(found_among({"trvxhead.html"}, "TRVXHEAD.*", true), "trvxhead.html");
    EXPECT_EQ(found_among({"readme"}, "*.*", true), "readme");
}

// Both kinds of temporary page: the unnamed one, and the named one that file systems without
// O_TMPFILE get. Each becomes the page only when kept, and leaves nothing when dropped.
TEST(TemporaryPage, BecomesThePageOnlyWhenKeptAndLeavesNothingElse) {
    for (const TemporaryKind kind : {TemporaryKind::unnamed, TemporaryKind::named}) {
        for (const bool keep : {true, false}) {
            ScratchDir dir;
            dir.write("d/PAGE.HTM", "old");
            Fd fd(open((dir.path() + "/d").c_str(), O_RDONLY | O_DIRECTORY));
            HostFile file;
            ASSERT_TRUE(open_temporary(fd.get(), kind, "PAGE.HTM", file).ok());
            ASSERT_TRUE(write_file(file, "new", 3).ok());
            // PAGE.HTM accounts for one entry; a named temporary is the second until close_file
            // settles it.
            EXPECT_EQ(dir.list("d").size(), kind == TemporaryKind::unnamed ? 1u : 2u)
                << "an unnamed page has no name while it is written";
            EXPECT_TRUE(close_file(file, keep).ok());
            EXPECT_EQ(dir.read("d/PAGE.HTM"), keep ? "new" : "old");
            EXPECT_EQ(dir.list("d"), std::vector<std::string>{"PAGE.HTM"});
        }
    }
}

// Only a leaf of the directory itself is ever removed, whatever name the caller hands over: one
// that climbs out, goes down into another directory or names a hidden entry is refused.
TEST(RemoveLeaf, RemovesOnlyALeafOfItsDirectory) {
    ScratchDir dir;
    for (const char* file : {"site/page.htm", "site/.keep", "site/sub/inner.htm", "outside.txt"}) {
        dir.write(file, "x");
    }
    const Fd site(open((dir.path() + "/site").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const char* refused : {"../outside.txt", "sub/inner.htm", ".keep", ".", "..", ""}) {
        EXPECT_EQ(remove_leaf(site.get(), refused).error, kDosInvalidName) << refused;
    }
    EXPECT_TRUE(remove_leaf(site.get(), "page.htm").ok());
    EXPECT_TRUE(remove_leaf(site.get(), "page.htm").ok()) << "one gone already is no failure";
    EXPECT_EQ(dir.list("site"), (std::vector<std::string>{".keep", "sub"}));
    EXPECT_TRUE(dir.exists("outside.txt"));
    EXPECT_TRUE(dir.exists("site/sub/inner.htm"));
}

}  // namespace
}  // namespace travex::host
