// Pages opened in a real browser: headless Chromium dumps the DOM it built from the page, and
// the DOM must hold one row per file, the links, and the descriptions as literal text only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/browser.h"
#include "support/fixture.h"
#include "support/hostile_names.h"

namespace travex {
namespace {

using testing::attribute;
using testing::Browser;
using testing::count;
using testing::crlf;
using testing::dom_after;
using testing::dump_dom;
using testing::filecfg;
using testing::run_travex;
using testing::ScratchDir;

TEST_F(Browser, AHostileListingInjectsNothing) {
    ScratchDir dir;
    // The configuration names a DOS path. TRAVEX_DRIVE_C maps drive C to the scratch directory, so
    // C:\FILES.BBS is the FILES.BBS written next.
    dir.write("FILECFG.PRO", filecfg({{"C:\\FILES.BBS", ""}}));
    // Five lines make four files: the line that begins with "+" continues the description of
    // IMG.ZIP. Its closing tags would add a fifth row if they reached the page as markup.
    dir.write("FILES.BBS", crlf({"EVIL.ZIP [1] <script>document.title='owned'</script>",
                                 "IMG.ZIP <img src=x onerror=alert(1)> & <b>bold</b>",
                                 "+ </pre></td></tr><tr><td>forged row",
                                 "Q\"X.ZIP \"><iframe src=//evil>", "A#B%C.ZIP hash and percent"}));
    ASSERT_EQ(run_travex(dir.path(), {"-A", "1", "-D", "P.HTM", "-B", "/dl/"},
                         {{"PROBOARD", "C:\\"}, {"TRAVEX_DRIVE_C", dir.path()}})
                  .status,
              0);
    const std::string dom = dump_dom(chromium, dir, "P.HTM");
    // The counts of zero below would pass on an empty dump too, so the test stops here if the
    // browser gave nothing.
    ASSERT_FALSE(dom.empty());
    EXPECT_EQ(count(dom, "<tr>"), 4u) << dom;
    // In the text of a dumped DOM a literal < is written as &lt;, so a tag found by these counts
    // would be an element the browser really built.
    EXPECT_EQ(count(dom, "<script"), 0u);
    EXPECT_EQ(count(dom, "<img"), 0u);
    EXPECT_EQ(count(dom, "<b>"), 0u);
    EXPECT_EQ(count(dom, "<iframe"), 0u);
    EXPECT_NE(dom.find("<title>Listing of area #1</title>"), std::string::npos);
    EXPECT_NE(dom.find("&lt;script&gt;document.title='owned'&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(dom.find("forged row"), std::string::npos);
    // The names are linked in lower case, and the characters that would end the attribute or
    // change the URL are percent-encoded: the quote as %22, # as %23 and % as %25.
    EXPECT_NE(dom.find("href=\"/dl/evil.zip\""), std::string::npos);
    EXPECT_NE(dom.find("href=\"/dl/q%22x.zip\""), std::string::npos);
    EXPECT_NE(dom.find("href=\"/dl/a%23b%25c.zip\""), std::string::npos);
}

TEST_F(Browser, NamesNeverLinkToAScriptOrAnotherHost) {
    ScratchDir dir;
    dir.write("FILECFG.PRO", filecfg({{"C:\\FILES.BBS", ""}}));
    dir.write("FILES.BBS", testing::hostile_listing());
    const std::size_t names = testing::kHostileNames.size();
    // Without a base the name itself begins the link, where a name like "javascript:..." could act
    // as a scheme; with one, the name follows "/dl/". Both forms are run over the same listing.
    for (const char* base : {"", "/dl/"}) {
        std::vector<std::string> args{"-A", "1", "-D", "P.HTM"};
        if (*base != '\0') args.insert(args.end(), {"-B", base});
        ASSERT_EQ(
            run_travex(dir.path(), args, {{"PROBOARD", "C:\\"}, {"TRAVEX_DRIVE_C", dir.path()}})
                .status,
            0);
        const std::string dom = dump_dom(chromium, dir, "P.HTM");
        ASSERT_FALSE(dom.empty());
        EXPECT_EQ(count(dom, "<tr>"), names) << dom;
        // As many links as names means that no name lost its link and that the page holds no other
        // link. The next count adds that each one begins with the base.
        EXPECT_EQ(count(dom, "href=\""), names) << dom;
        EXPECT_EQ(count(dom, "href=\"" + std::string(base)), names) << dom;
        EXPECT_EQ(count(dom, "href=\"javascript:"), 0u) << dom;
        EXPECT_EQ(count(dom, "href=\"data:"), 0u) << dom;
        EXPECT_EQ(count(dom, "href=\"//"), 0u) << dom;
        // The totals alone would not show which name went wrong, so each expected link is also
        // looked for by itself, and the listing line is printed on failure.
        for (const testing::HostileName& name : testing::kHostileNames) {
            EXPECT_NE(dom.find("href=\"" + std::string(base) + name.href + "\""), std::string::npos)
                << name.line << "\n"
                << dom;
        }
    }
}

TEST_F(Browser, TheExamplePageShowsTheBoxDrawingOfTheBbsScreen) {
    ScratchDir dir;
    const std::string examples = TRAVEX_SOURCE_DIR "/examples/bbs";
    // The header is copied into the scratch directory because the program runs there. Binary mode
    // keeps its bytes and line ends as they are.
    std::ifstream head(examples + "/web/classic/TRVXHEAD.HTM", std::ios::binary);
    std::ostringstream head_bytes;
    head_bytes << head.rdbuf();
    dir.write("TRVXHEAD.HTM", head_bytes.str());
    for (const char* code_page : {"437", ""}) {
        std::vector<std::string> args{"-A", "1", "-D", "FILES.HTM", "-B", "/files/"};
        // Position 4 is just after the value of -D, so the arguments become -A 1 -D FILES.HTM -C
        // 437 -B /files/. An odd position would part an option from its value.
        if (*code_page != '\0') args.insert(args.begin() + 4, {"-C", code_page});
        ASSERT_EQ(run_travex(dir.path(), args, testing::board_env(examples)).status, 0);
        const std::string dom = dump_dom(chromium, dir, "FILES.HTM");
        EXPECT_EQ(count(dom, "<tr>"), 6u) << dom;
        EXPECT_NE(dom.find("href=\"/files/PKZ204G.EXE\""), std::string::npos) << dom;
        // U+2502 is the vertical line that byte 0xB3 stands for in code page 437. It must appear
        // when the page is told the code page, and must not when it isn't.
        const bool box_shown = dom.find("text editor \u2502 fast") != std::string::npos;
        EXPECT_EQ(box_shown, *code_page != '\0') << dom;
    }
}

TEST_F(Browser, TheBoardsIndexLinksToEveryAreaPage) {
    ScratchDir dir;
    const std::string examples = TRAVEX_SOURCE_DIR "/examples/bbs";
    // Writing a file below site/ makes that directory, so that the index and the area pages have a
    // place to go.
    dir.write("site/.keep", "");
    ASSERT_EQ(run_travex(dir.path(), {"-I", "site/index.html", "-C", "-B", "/files/"},
                         testing::board_env(examples))
                  .status,
              0);
    const std::string index = dump_dom(chromium, dir, "site/index.html");
    // Only rows that start with a data cell are counted, which leaves out a row of header cells.
    EXPECT_EQ(count(index, "<tr><td"), 7u) << "the example areas a visitor may see" << index;
    const std::size_t link = index.find("href=\"area5.htm\"");
    ASSERT_NE(link, std::string::npos) << index;
    // The link in the index is relative, so the area's page is opened from the same directory as
    // the index.
    const std::string area = dump_dom(chromium, dir, "site/area5.htm");
    EXPECT_EQ(count(area, "<td class=\"f\">"), 4u) << area;
    EXPECT_NE(area.find("href=\"/files/linux/ZipTools.zip\""), std::string::npos) << area;
}

TEST_F(Browser, TheBoardPageShowsTheFilesAsTheBoardDoesAndFitsTheWindow) {
    ScratchDir dir;
    // One area's record is 266 bytes, zero-filled, with the name at 0, the path of the list at 80
    // and the directory of the files at 160. Each replace takes out as many bytes as it puts in;
    // another count would shift the fields after it and change the record's length.
    std::string config(266, '\0');
    config.replace(0, 5, "Tools");
    config.replace(0, 5, "Tools");
    config.replace(80, 8, "C:\\T.BBS");
    config.replace(160, 8, "C:\\FILES");
    dir.write("FILECFG.PRO", config);
    // GONE.ZIP is listed but never written under FILES, which makes it the missing file. The 500
    // letters without a blank give the browser no ordinary place to break the line.
    dir.write("T.BBS", crlf({"A.ZIP 2048 01-02-93 [3] First", "GONE.ZIP 1024 02-03-94 Gone",
                             "LONG.ZIP " + std::string(500, 'w') + " end"}));
    dir.write("FILES/A.ZIP", "a");
    dir.write("FILES/LONG.ZIP", "l");
    ASSERT_EQ(run_travex(dir.path(), {"-A", "1", "-L", "-D", "P.HTM", "-B", "/dl/"},
                         {{"PROBOARD", "C:\\"}, {"TRAVEX_DRIVE_C", dir.path()}})
                  .status,
              0);
    // A copy of the page measures itself: the page carries no script of its own.
    std::string measured = dir.read("P.HTM");
    // Put before the last closing body tag, the script runs when all the rows have been parsed. It
    // leaves the widths in data attributes because the dump shows attributes, not script values.
    measured.insert(measured.rfind("</body>"),
                    "<script>document.body.dataset.scroll = document.documentElement.scrollWidth;"
                    "document.body.dataset.window = window.innerWidth;</script>");
    dir.write("M.HTM", measured);
    for (const int width : {1200, 390}) {
        const std::string dom = dump_dom(chromium, dir, "M.HTM", width);
        ASSERT_FALSE(dom.empty());
        std::smatch sizes;
        // The pattern expects the two attributes in the order in which the script sets them.
        ASSERT_TRUE(std::regex_search(
            dom, sizes, std::regex("data-scroll=\"([0-9]+)\" data-window=\"([0-9]+)\"")))
            << dom;
        // A scroll width above the window's inner width would mean that the page has to be
        // scrolled sideways.
        EXPECT_LE(std::stoi(sizes[1]), std::stoi(sizes[2]))
            << "a 500-character description widens the page at " << width;
        // This also fixes the order of the columns, which the sorting tests rely on when they
        // click a header by its number: 0 is File, 1 is Date and 2 is Size.
        EXPECT_TRUE(std::regex_search(
            dom, std::regex("<th[^>]*><button[^>]*>File</button></th><th[^>]*><button[^>]*>Date"
                            "</button></th><th[^>]*><button[^>]*>Size</button></th><th[^>]*>"
                            "<button[^>]*>Downloads</button></th><th[^>]*><button[^>]*>"
                            "Description</button></th>")))
            << dom;
        EXPECT_EQ(count(dom, "<td class=\"f\">"), 3u) << dom;
        EXPECT_NE(dom.find("<span class=\"missing\">GONE.ZIP</span>"), std::string::npos);
        EXPECT_NE(dom.find("<td class=\"n missing\">missing</td>"), std::string::npos);
        EXPECT_EQ(count(dom, "href=\"/dl/"), 2u) << "a missing file is not linked";
    }
}

TEST_F(Browser, HeadersSortByValueAndTheBoxFiltersWithoutAnyRequest) {
    ScratchDir dir;
    std::string config(266, '\0');
    config.replace(0, 5, "Tools");
    config.replace(80, 8, "C:\\T.BBS");
    config.replace(160, 8, "C:\\FILES");
    dir.write("FILECFG.PRO", config);
    // The values are chosen so that sorting them as text would give another order: "10240" comes
    // before "900" as text, and 01-01-95 before 12-01-94. GONE.ZIP has a date but no size.
    dir.write("T.BBS", crlf({"A.ZIP 1500000 03-01-95 Alpha tool", "B.ZIP 900 01-01-95 Beta tool",
                             "C.ZIP 10240 02-01-96 Gamma", "D.ZIP 2048 12-01-94 Delta beta",
                             "GONE.ZIP 01-01-97 gone"}));
    // Each file holds a single byte, so the order by size expected below can only come from the
    // sizes in the listing.
    for (const char* file : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"})
        dir.write(std::string("FILES/") + file, "x");
    ASSERT_EQ(run_travex(dir.path(), {"-A", "1", "-L", "-D", "P.HTM", "-B", "/dl/"},
                         {{"PROBOARD", "C:\\"}, {"TRAVEX_DRIVE_C", dir.path()}})
                  .status,
              0);
    const std::string page = dir.read("P.HTM");
    // The search covers the whole page, its script included, so even a // comment in that script
    // would fail here.
    for (const char* request : {"src=", "<link", "http:", "https:", "//"}) {
        EXPECT_EQ(page.find(request), std::string::npos)
            << "the page asks for nothing: " << request;
    }
    // The steps build on each other: a first click on a column sorts upwards and a second one
    // downwards, and the filters then work on the order by name left by the last click. Setting
    // the value of a box from a script fires no event, so each change is followed by an input
    // event sent by hand.
    const std::string dom = dom_after(chromium, dir, "P.HTM", testing::kShownRows + std::string(R"(
        var b = document.body, h = document.querySelectorAll('table.files thead th button');
        h[2].click(); b.dataset.sizeUp = names();
        h[2].click(); b.dataset.sizeDown = names();
        h[1].click(); b.dataset.dateUp = names();
        h[0].click(); h[0].click(); b.dataset.nameDown = names();
        var box = document.querySelector('input[type=search]');
        box.value = 'BETA'; box.dispatchEvent(new Event('input')); b.dataset.beta = names();
        box.value = 'gone.z'; box.dispatchEvent(new Event('input')); b.dataset.gone = names();
        box.value = ''; box.dispatchEvent(new Event('input')); b.dataset.every = names();
    )"));
    ASSERT_FALSE(dom.empty());
    EXPECT_EQ(attribute(dom, "data-errors"), "(none)") << "no script error";
    EXPECT_EQ(attribute(dom, "data-size-up"), "GONE.ZIP B.ZIP D.ZIP C.ZIP A.ZIP")
        << "sizes by value; the missing file first";
    EXPECT_EQ(attribute(dom, "data-size-down"), "A.ZIP C.ZIP D.ZIP B.ZIP GONE.ZIP");
    EXPECT_EQ(attribute(dom, "data-date-up"), "D.ZIP B.ZIP A.ZIP C.ZIP GONE.ZIP");
    EXPECT_EQ(attribute(dom, "data-name-down"), "GONE.ZIP D.ZIP C.ZIP B.ZIP A.ZIP");
    // "BETA" matches the descriptions "Beta tool" and "Delta beta". D.ZIP comes first because the
    // rows are still sorted by name downwards.
    EXPECT_EQ(attribute(dom, "data-beta"), "D.ZIP B.ZIP") << "names and descriptions, any case";
    EXPECT_EQ(attribute(dom, "data-gone"), "GONE.ZIP");
    // Emptying the box brings back all five rows and keeps the sort.
    EXPECT_EQ(attribute(dom, "data-every"), "GONE.ZIP D.ZIP C.ZIP B.ZIP A.ZIP");

    // Without scripts (the page's own taken out, since the browser's dump itself needs them):
    // every row, and no box.
    std::string without = page;
    const std::size_t script = without.find("<script>");
    ASSERT_NE(script, std::string::npos);
    // The 9 is the length of the closing tag, so the cut runs from the start of the opening tag to
    // the end of the closing one.
    without.erase(script, without.find("</script>") + 9 - script);
    dir.write("PLAIN.HTM", without);
    const std::string plain = dump_dom(chromium, dir, "PLAIN.HTM");
    EXPECT_EQ(count(plain, "<td class=\"f\">"), 5u) << plain;
    // The search box was there when the script ran and is absent now, so it is the script that
    // makes it.
    EXPECT_EQ(plain.find("<input"), std::string::npos);
}

// How long that takes is measured in bench/browser_bench.mjs, not here.
TEST_F(Browser, SortingTwentyThousandRowsByValuePutsTheSmallestFirst) {
    ScratchDir dir;
    std::string config(266, '\0');
    config.replace(0, 5, "Tools");
    config.replace(80, 8, "C:\\T.BBS");
    dir.write("FILECFG.PRO", config);
    std::string listing;
    for (int i = 0; i < 20000; ++i) {
        // 7919 shares no factor with 100000, so the 20000 sizes all differ and only F0.ZIP has
        // size 0. The sizes also jump about: 7919 for F1, but 2947 for F13.
        listing += "F" + std::to_string(i) + ".ZIP " + std::to_string((i * 7919) % 100000) +
                   " 01-02-93 File number " + std::to_string(i) + "\r\n";
    }
    dir.write("T.BBS", listing);
    ASSERT_EQ(run_travex(dir.path(), {"-A", "1", "-L", "-D", "P.HTM"},
                         {{"PROBOARD", "C:\\"}, {"TRAVEX_DRIVE_C", dir.path()}})
                  .status,
              0);
    // One click on the Size header sorts upwards; the name cell of the first row is then kept in
    // an attribute for the check below.
    const std::string dom = dom_after(chromium, dir, "P.HTM", R"(
        document.querySelectorAll('table.files thead th button')[2].click();
        document.body.dataset.first = document.querySelector('table.files tbody tr td.f').textContent;
    )");
    ASSERT_FALSE(dom.empty());
    EXPECT_EQ(attribute(dom, "data-errors"), "(none)");
    EXPECT_EQ(attribute(dom, "data-first"), "F0.ZIP") << "size 0 sorts first";
}

}  // namespace
}  // namespace travex
