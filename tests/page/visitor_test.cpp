// The board pages as a visitor meets them in a real browser: on a phone and on a desk, with the
// keyboard, with the filter and the sort kept in the address, by a link to one file's row, and
// as an accessibility checker reads them, in light and in dark.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/archives.h"
#include "support/browser.h"
#include "support/fixture.h"

namespace travex {
namespace {

using testing::attribute;
using testing::count;
using testing::crlf;
using testing::dom_after;
using testing::dump_dom;
using testing::filecfg;
using testing::ScratchDir;

// A small board on 2023-11-14: two areas that list one file name alike, one of them twice, a
// long name, a description wider than a phone, and an area without files.
class Visitor : public testing::Browser {
  protected:
    void SetUp() override {
        Browser::SetUp();
        if (IsSkipped()) return;
        dir.write("PB/FILECFG.PRO", filecfg({{"C:\\L\\1.BBS", "C:\\F1", "Tools"},
                                             {"C:\\L\\2.BBS", "C:\\F2", "Games"},
                                             {"C:\\L\\3.BBS", "C:\\F3", "Empty"},
                                             {"C:\\L\\4.BBS", "C:\\F4", "Archives"}}));
        dir.write("L/4.BBS", crlf({"A.ZIP", "GONE.ZIP Not there", "COLOUR.ZIP"}));
        dir.write("L/1.BBS",
                  crlf({"A.ZIP 1500000 11-01-23 Alpha tool", "B.ZIP 900 10-20-23 Beta tool",
                        "C.ZIP 10240 11-02-23 Gamma " + std::string(90, '=') + "|",
                        "D.ZIP 2048 10-25-23 Delta beta", "SAME.ZIP 10 11-03-23 First of two",
                        "SAME.ZIP 10 11-03-23 Listed again",
                        "A_RATHER_LONG_FILE_NAME_FROM_THE_LINUX_SIDE.TAR.GZ 5 11-04-23 Long"}));
        dir.write("L/2.BBS", crlf({"SAME.ZIP 20 11-05-23 In games too"}));
        dir.write("L/3.BBS", "");
        // One archive, for the contents page: a long path, a directory and an encrypted member.
        dir.write("F4/A.ZIP",
                  testing::zip_of({{"FILE_ID.DIZ", "Alpha tool\r\n"},
                                   {"SOURCE/", ""},
                                   {"SOURCE/A_RATHER_LONG_PATH/OF_SEVERAL_PARTS/ALPHA_MAIN.PAS",
                                    std::string(4000, 'p')}},
                                  (2023 - 1980) << 9 | 11 << 5 | 1, 12 << 11));
        // A DIZ in colour: every colour as text on the screen's black and on each background,
        // bright ones, blink as a bright background, and reverse.
        dir.write(
            "F4/COLOUR.ZIP",
            testing::zip_of({{"FILE_ID.DIZ",
                              "\x1B[30mk\x1B[31mr\x1B[32mg\x1B[33my\x1B[34mb\x1B[35mm"
                              "\x1B[36mc\x1B[37mw \x1B[1;30mK\x1B[31mR\x1B[32mG\x1B[33mY"
                              "\x1B[34mB\x1B[35mM\x1B[36mC\x1B[37mW\r\n"
                              "\x1B[0;41m red \x1B[42m green \x1B[43m brown \x1B[44m blue "
                              "\x1B[45m magenta \x1B[46m cyan \x1B[47m grey\x1B[0m\r\n"
                              "\x1B[30;47m black on grey \x1B[1;34;47m bright blue \x1B[0m\r\n"
                              "\x1B[5;44;33m blink \x1B[7m reverse \x1B[0m plain\r\n"}},
                            (2023 - 1980) << 9 | 11 << 5 | 1, 12 << 11));
        dir.write("site/.keep", "");
        const testing::RunResult result =
            testing::run_travex(dir.path(), {"-I", "site/index.html", "-B", "/dl/"}, env());
        ASSERT_EQ(result.status, 0) << result.errors;
    }
    testing::Environment env() const {
        testing::Environment e = testing::board_env(dir.path());
        e["SOURCE_DATE_EPOCH"] = "1700000000";
        return e;
    }
    ScratchDir dir;
};

// `page` with `script` run once it has loaded, as "PROBE.HTM" beside it; its path.
std::string probe(const ScratchDir& dir, const std::string& page, const std::string& script) {
    const std::string copy = page.substr(0, page.rfind('/') + 1) + "PROBE.HTM";
    std::string html = dir.read(page);
    html.insert(html.rfind("</body>"),
                "<script>addEventListener('load',function(){var b=document.body;" + script +
                    "});</script>");
    dir.write(copy, html);
    return copy;
}

const char* const kPages[] = {"site/index.html", "site/area1.htm",         "site/area3.htm",
                              "site/area4.htm",  "site/new.htm",           "site/all.htm",
                              "site/search.htm", "site/area4-contents.htm"};

// Each page in a frame of a phone's width and of a desk's: nothing wider than the frame, and the
// table a table on the desk only.
TEST_F(Visitor, EveryPageFitsAPhoneAndStaysATableOnADesk) {
    for (const char* page : kPages) {
        for (const int width : {320, 390, 1280}) {
            dir.write(
                "FRAME.HTM",
                "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"f\" src=\"" +
                    std::string(page) + "\" width=\"" + std::to_string(width) +
                    "\" height=\"700\" onload=\"var d=this.contentDocument,b=document.body,"
                    "h=d.querySelector('table.files thead tr'),r=d.querySelector('table.files "
                    "tbody tr');b.dataset.scroll=d.documentElement.scrollWidth;b.dataset.client="
                    "d.documentElement.clientWidth;if(r){var x=function(e){return Math.round(e."
                    "getBoundingClientRect().left)},y=function(e){return e.getBoundingClientRect()"
                    ".top},a=true;for(var i=0;i<r.cells.length;i++)a=a&&x(r.cells[i])===x(h."
                    "cells[i]);b.dataset.columns=a?'aligned':'apart';b.dataset.under=y(r."
                    "lastElementChild)>y(r.firstElementChild)?'under':'beside';}\">"
                    "</iframe></body></html>");
            const std::string dom =
                dump_dom(chromium, dir, "FRAME.HTM", 1400, {"--allow-file-access-from-files"});
            const std::string scroll = attribute(dom, "data-scroll");
            ASSERT_NE(scroll, "(none)") << page << " " << width << dom;
            EXPECT_LE(std::stoi(scroll), std::stoi(attribute(dom, "data-client")))
                << page << " scrolls sideways at " << width << " pixels";
            if (attribute(dom, "data-columns") == "(none)") continue;  // no table
            if (width > 700) {
                EXPECT_EQ(attribute(dom, "data-columns"), "aligned") << page << " is a table";
                EXPECT_EQ(attribute(dom, "data-under"), "beside") << page;
            } else if (std::string(page) == "site/index.html") {
                EXPECT_EQ(attribute(dom, "data-columns"), "aligned")
                    << "the index's numbers lie under their headings at " << width;
            } else {
                EXPECT_EQ(attribute(dom, "data-under"), "under")
                    << page << ": the description under the file at " << width;
            }
        }
    }
}

// `page` in a frame `width` pixels wide, and what `script` (given the frame's document, `d`, and
// the frame page's body, `b`) says of it in the body's data.
std::string framed(const std::string& chromium, ScratchDir& dir, const std::string& page, int width,
                   const std::string& script,
                   std::vector<std::string> flags = {"--allow-file-access-from-files"}) {
    dir.write("FRAME.HTM",
              "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"f\" src=\"" + page +
                  "\" width=\"" + std::to_string(width) +
                  "\" height=\"700\" onload=\"var d=this.contentDocument,b=document.body;" +
                  script + "\"></iframe></body></html>");
    return dump_dom(chromium, dir, "FRAME.HTM", 1400, flags);
}

// A first visit marks nothing; a second, after the files of one day came, marks exactly those
// dated after the last visit, shows them alone when asked, and forgets the visits when asked.
TEST_F(Visitor, ASecondVisitMarksTheFilesDatedAfterTheLast) {
    const std::string dom = framed(
        chromium, dir, "site/area1.htm", 1000,
        "var f=this,w=f.contentWindow,key='travex-visit '+w.location.pathname;"
        "if(!window.seen){window.seen=1;setTimeout(function(){"
        "b.dataset.first=d.querySelectorAll('tr.newer').length+' '+"
        "!!d.querySelector('.filter input[type=checkbox]')+' '+w.localStorage.getItem(key).length;"
        "w.sessionStorage.clear();w.localStorage.setItem(key,'2023-11-03');f.src=f.src;},500);"
        "}else{setTimeout(function(){"
        "b.dataset.marked=Array.prototype.map.call(d.querySelectorAll('tr.newer td.f'),"
        "function(c){return c.textContent}).join(' ');"
        "var box=d.querySelector('.filter input[type=checkbox]');"
        "b.dataset.offer=box.parentNode.textContent;box.click();"
        "b.dataset.alone=d.querySelector('.filter [role=status]').textContent;"
        "d.querySelector('.filter button').click();"
        "b.dataset.forgot=w.localStorage.getItem(key)===null;},500);}",
        {"--allow-file-access-from-files", "--virtual-time-budget=5000"});
    EXPECT_EQ(attribute(dom, "data-first"), "0 false 10") << "marks nothing, remembers today";
    EXPECT_EQ(attribute(dom, "data-marked"), "A_RATHER_LONG_FILE_NAME_FROM_THE_LINUX_SIDE.TAR.GZ");
    EXPECT_EQ(attribute(dom, "data-offer"), " Since my last visit (2023-11-03)");
    EXPECT_EQ(attribute(dom, "data-alone"), "1 of 7 files shown");
    EXPECT_EQ(attribute(dom, "data-forgot"), "true");
}

// On paper (the print style, on the width of A4 less its margins) the description takes half of
// a row of all.htm or more and cuts no word; on a phone a line wider than its cell scrolls and
// shows a shade at its edge.
TEST_F(Visitor, OnPaperTheDescriptionTakesHalfARowAndOnAPhoneALongLineShowsItScrolls) {
    std::string all = dir.read("site/all.htm");
    ASSERT_NE(all.find("@media print"), std::string::npos);
    all.replace(all.find("@media print"), 12, "@media all");
    dir.write("site/PRINT.HTM", all);
    const std::string paper = framed(
        chromium, dir, "site/PRINT.HTM", 718,
        "var w=function(e){return e.getBoundingClientRect().width};"
        "['thead','tbody'].forEach(function(p){var r=d.querySelector('table.files '+p+' tr'),"
        "c=r.lastElementChild;b.dataset[p]=Math.round(100*w(c)/w(r))+' '+"
        "getComputedStyle(c).overflowWrap;});");
    for (const char* part : {"thead", "tbody"}) {
        const std::string said = attribute(paper, std::string("data-") + part);
        ASSERT_NE(said, "(none)") << paper;
        EXPECT_GE(std::stoi(said), 50) << part << ": " << said;
        EXPECT_TRUE(said.ends_with(" normal")) << part << ": " << said;
    }
    const std::string phone =
        framed(chromium, dir, "site/area1.htm", 320,
               "var c=d.querySelector('td.w');b.dataset.wide=c.scrollWidth>c.clientWidth;"
               "b.dataset.shade=getComputedStyle(c).backgroundImage.split('gradient').length-1;");
    EXPECT_EQ(attribute(phone, "data-wide"), "true");
    EXPECT_EQ(attribute(phone, "data-shade"), "4");
    // The search box's hint fits the box on the narrowest phone.
    const std::string hint = framed(
        chromium, dir, "site/index.html", 320,
        "var i=d.querySelector('input[name=q]'),s=getComputedStyle(i),"
        "c=document.createElement('canvas').getContext('2d');c.font=s.font;"
        "b.dataset.hint=i.placeholder+' '+(c.measureText(i.placeholder).width<=i.clientWidth-"
        "parseFloat(s.paddingLeft)-parseFloat(s.paddingRight));");
    EXPECT_EQ(attribute(hint, "data-hint"), "words or PK*.ZIP true");
}

// The headers are buttons (Enter and Space press a button) that sort by value, mark the column
// and its direction, and keep the sort in the address; the filter counts what it shows.
TEST_F(Visitor, HeadersSortTheFilterCountsAndTheAddressKeepsBoth) {
    const std::string dom =
        dom_after(chromium, dir, "site/area1.htm", testing::kShownRows + std::string(R"(
        var b = document.body, h = document.querySelectorAll('table.files thead th');
        var size = h[2].querySelector('button');
        b.dataset.kind = size.type + ' ' + size.tagName;
        size.focus(); b.dataset.focused = document.activeElement === size;
        size.click(); size.click();
        b.dataset.down = names();
        b.dataset.sorted = Array.prototype.map.call(h, function (e) {
          return e.getAttribute('aria-sort') || '-'; }).join(' ');
        b.dataset.mark = getComputedStyle(size, '::after').content;
        var box = document.querySelector('.filter input');
        b.dataset.label = box.labels[0].textContent;
        box.value = 'BETA'; box.dispatchEvent(new Event('input'));
        b.dataset.beta = names();
        b.dataset.status = document.querySelector('[role=status]').textContent;
        setTimeout(function () {
          b.dataset.hash = location.hash;
          box.value = 'nothing like it'; box.dispatchEvent(new Event('input'));
          b.dataset.none = document.querySelector('[role=status]').textContent;
        }, 1000);
    )"),
                  {"--virtual-time-budget=5000"});
    ASSERT_FALSE(dom.empty());
    EXPECT_EQ(attribute(dom, "data-errors"), "(none)");
    EXPECT_EQ(attribute(dom, "data-kind"), "button BUTTON");
    EXPECT_EQ(attribute(dom, "data-focused"), "true");
    EXPECT_EQ(attribute(dom, "data-down"),
              "A.ZIP C.ZIP D.ZIP B.ZIP SAME.ZIP SAME.ZIP "
              "A_RATHER_LONG_FILE_NAME_FROM_THE_LINUX_SIDE.TAR.GZ");
    EXPECT_EQ(attribute(dom, "data-sorted"), "- - descending -") << "the sorted column only";
    EXPECT_EQ(attribute(dom, "data-mark"), "&quot; ▼&quot;");
    EXPECT_EQ(attribute(dom, "data-label"), "Filter");
    EXPECT_EQ(attribute(dom, "data-beta"), "D.ZIP B.ZIP");
    EXPECT_EQ(attribute(dom, "data-status"), "2 of 7 files shown");
    EXPECT_EQ(attribute(dom, "data-hash"), "#q=BETA&amp;sort=size-desc");
    EXPECT_EQ(attribute(dom, "data-none"), "No file matches the filter.");
}

// A copied link shows the same rows; a hostile one makes no element; a file's anchor leads to its
// row, highlighted, a repeated name to its own row, and is never a filter.
TEST_F(Visitor, TheAddressShowsTheSameRowsAndLeadsToAFile) {
    const std::string box = testing::kShownRows + std::string(
                                                      "b.dataset.box=document.querySelector('."
                                                      "filter input').value;"
                                                      "b.dataset.shown=ids();");
    const std::string same =
        dump_dom(chromium, dir, probe(dir, "site/area1.htm", box) + "#q=beta&sort=size-asc");
    EXPECT_TRUE(std::regex_search(same, std::regex("aria-sort=\"ascending\"><button[^>]*>Size")))
        << same;
    EXPECT_EQ(attribute(same, "data-box"), "beta");
    const std::size_t b = same.find(">B.ZIP<"), d = same.find(">D.ZIP<");
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(b, d) << "by size, smallest first";
    EXPECT_EQ(attribute(same, "data-shown"), "file-B.ZIP file-D.ZIP");

    const std::string hostile =
        dump_dom(chromium, dir,
                 probe(dir, "site/area1.htm", box) + "#q=%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E");
    EXPECT_EQ(count(hostile, "<img"), 0u);
    EXPECT_EQ(attribute(hostile, "data-box"), "&lt;img src=x onerror=alert(1)&gt;");

    for (const char* id : {"file-SAME.ZIP", "file-SAME.ZIP-2"}) {
        EXPECT_EQ(count(dir.read("site/area1.htm"), std::string("<tr id=\"") + id + "\">"), 1u);
    }
    EXPECT_EQ(count(dir.read("site/all.htm"), "<tr id=\"file-SAME.ZIP-3\">"), 1u)
        << "the same name in another area is another row";
    const std::string target = dump_dom(
        chromium, dir,
        probe(dir, "site/all.htm",
              box + "var t=document.querySelector(':target');b.dataset.target=t?t.id:'none';"
                    "b.dataset.shade=t?getComputedStyle(t).backgroundColor:'none';") +
            "#file-SAME.ZIP-2");
    EXPECT_EQ(attribute(target, "data-target"), "file-SAME.ZIP-2");
    EXPECT_NE(attribute(target, "data-shade"), "rgba(0, 0, 0, 0)") << "the row is highlighted";
    EXPECT_EQ(count(attribute(target, "data-shown"), "file-"), 11u)
        << "a file's anchor is no filter";
}

// On a page of many bodies of rows, a sort and a filter show at once what the screen shows and
// the rest when the page is idle: in the end every row shown is in order, every row hidden is out
// of the layout, and no row is lost; printing does not wait for the idle time.
TEST_F(Visitor, ASortAndAFilterOverManyBodiesLoseNoRow) {
    std::vector<std::string> lines;
    std::vector<std::pair<int, std::string>> by_size, sevens_by_size;
    for (int i = 0; i < 250; ++i) {
        const int size = (i * 7919) % 100000 + 1;
        const std::string name = "F" + std::to_string(1000 + i) + ".ZIP";
        lines.push_back(name + " " + std::to_string(size) + " 11-01-23 File " + std::to_string(i));
        by_size.emplace_back(size, "file-" + name);
        if (name.find('7') != std::string::npos) sevens_by_size.emplace_back(size, "file-" + name);
    }
    const auto order = [](std::vector<std::pair<int, std::string>> rows) {
        std::sort(rows.begin(), rows.end());
        std::string ids;
        for (const auto& [size, id] : rows) ids += (ids.empty() ? "" : " ") + id;
        return ids;
    };
    dir.write("L/1.BBS", crlf(lines));
    ASSERT_EQ(testing::run_travex(dir.path(), {"-I", "site/index.html"}, env()).status, 0);
    ASSERT_GT(count(dir.read("site/area1.htm"), "<tbody>"), 2u);
    const std::string dom =
        dom_after(chromium, dir, "site/area1.htm", testing::kShownRows + std::string(R"(
        var b = document.body, t = document.querySelector('table.files');
        var box = document.querySelector('.filter input');
        function state(name) {
          b.dataset[name] = ids();
          b.dataset[name + 'Rows'] = t.querySelectorAll('tbody tr').length;
        }
        t.tHead.rows[0].cells[2].querySelector('button').click();
        setTimeout(function () {
          state('sorted');
          box.value = '7'; box.dispatchEvent(new Event('input'));
          setTimeout(function () {
            state('sevens');
            box.value = ''; box.dispatchEvent(new Event('input'));
            dispatchEvent(new Event('beforeprint'));
            state('printed');
          }, 3000);
        }, 3000);
    )"),
                  {"--virtual-time-budget=20000"});
    ASSERT_FALSE(dom.empty());
    EXPECT_EQ(attribute(dom, "data-errors"), "(none)");
    EXPECT_EQ(attribute(dom, "data-sorted"), order(by_size));
    EXPECT_EQ(attribute(dom, "data-sorted-rows"), "250");
    EXPECT_EQ(attribute(dom, "data-sevens"), order(sevens_by_size));
    EXPECT_EQ(attribute(dom, "data-sevens-rows"), "250");
    EXPECT_EQ(count(attribute(dom, "data-printed"), "file-"), 250u) << "every row, before idle";
    EXPECT_EQ(attribute(dom, "data-printed-rows"), "250");
}

// axe-core, with its default rules, finds nothing on any kind of page, light or dark.
TEST_F(Visitor, AnAccessibilityCheckerFindsNothing) {
    const std::string axe = TRAVEX_SOURCE_DIR "/node_modules/axe-core/axe.min.js";
    if (access(axe.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "skipped: no axe-core (npm ci in the source tree)\n");
        GTEST_SKIP() << "skipped: no axe-core";
    }
    for (const char* page : kPages) {
        for (const bool dark : {false, true}) {
            std::vector<std::string> flags = {"--virtual-time-budget=20000"};
            if (dark) flags.emplace_back("--force-dark-mode");
            const std::string copy = std::string(page) + ".axe.htm";
            std::string html = dir.read(page);
            html.insert(
                html.rfind("</body>"),
                "<script src=\"file://" + axe +
                    "\"></script><script>setTimeout(function(){axe.run(document).then(function(r){"
                    "document.documentElement.dataset.violations=r.violations.map("
                    "function(v){return v.id+' '+v.nodes.map(function(n){return "
                    "n.target.join(' ')}).join(', ')}).join('; ')||'none';"
                    "document.documentElement.dataset.dark=matchMedia('(prefers-color-"
                    "scheme: dark)').matches;document.documentElement.dataset.found="
                    "document.querySelectorAll('#results tbody tr').length;});},2000);"
                    "</script>");
            dir.write(copy, html);
            // The search page is checked with its results, once they have come.
            const std::string query = std::string(page) == "site/search.htm" ? "#q=same" : "";
            const std::string dom = dump_dom(chromium, dir, copy + query, 1280, flags);
            EXPECT_EQ(attribute(dom, "data-violations"), "none")
                << page << (dark ? " in dark" : " in light");
            EXPECT_EQ(attribute(dom, "data-dark"), dark ? "true" : "false") << page;
            if (!query.empty()) {
                EXPECT_EQ(attribute(dom, "data-found"), "3") << "with results";
            }
        }
    }
}

}  // namespace
}  // namespace travex
