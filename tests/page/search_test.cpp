// The board's search page in a real browser, from file://: a query of words and one of a name
// with wildcards find exactly their files, grouped by area in area order; the query in the
// address is run on load; a missing file has no link; a hostile description stays text; a file
// of an area the visitor may not see is never found.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/archives.h"
#include "support/browser.h"
#include "support/fixture.h"

namespace travex {
namespace {

using testing::area_record;
using testing::attribute;
using testing::crlf;
using testing::dump_dom;
using testing::ScratchDir;

// The results of `query` in the address, as "Area: NAME NAME | Area: NAME", with the status
// line, the files without a link, and any image the page holds.
std::string search_results(const std::string& chromium, ScratchDir& dir, const std::string& query) {
    std::string html = dir.read("site/search.htm");
    html.insert(html.rfind("</body>"), R"(<script>setTimeout(function () {
      var b = document.body, groups = [];
      document.querySelectorAll('#results h2').forEach(function (h) {
        var names = [], t = h.nextElementSibling;
        t.querySelectorAll('tbody td.f').forEach(function (c) { names.push(c.textContent); });
        groups.push(h.textContent + ': ' + names.join(' '));
      });
      b.dataset.found = groups.join(' | ') || '-';
      var shown = document.querySelectorAll('#results tbody td.f');
      b.dataset.ends = shown.length + ' ' + (shown.length ? shown[0].textContent + ' ' +
          shown[shown.length - 1].textContent : '-');
      b.dataset.status = document.getElementById('search-status').textContent;
      b.dataset.unlinked = Array.prototype.map.call(
          document.querySelectorAll('#results td.f span.missing'),
          function (s) { return s.textContent; }).join(' ') || '-';
      b.dataset.images = document.querySelectorAll('img').length;
      var link = document.querySelector('#results td.f a');
      b.dataset.link = link ? link.getAttribute('href') : '-';
      var row = document.querySelector('#results td.t a');
      b.dataset.row = row ? row.getAttribute('href') : '-';
    }, 3000);</script>)");
    dir.write("site/PROBE.HTM", html);
    return dump_dom(chromium, dir, "site/PROBE.HTM#q=" + query, 1200,
                    {"--virtual-time-budget=10000"});
}

class Search : public testing::Browser {
  protected:
    void SetUp() override {
        Browser::SetUp();
        if (IsSkipped()) return;
        dir.write("PB/FILECFG.PRO", area_record("Tools", "C:\\L\\1.BBS", "C:\\F1") +
                                        area_record("Games", "C:\\L\\2.BBS", "C:\\F2") +
                                        area_record("Members", "C:\\L\\3.BBS", "C:\\F3", 100) +
                                        area_record("Big", "C:\\L\\4.BBS", "C:\\F4"));
        dir.write("L/1.BBS",
                  crlf({"A.ZIP 11-01-23 Alpha tool for the board",
                        "PKZ204G.EXE 02-01-93 PKZIP 2.04g archiver", "GONE.ZIP 11-02-23 Gone tool",
                        "HOSTILE.TXT 11-03-23 \");alert(1);(\" </script><img src=x "
                        "onerror=alert(2)>",
                        "README 11-09-23 Read me first"}));
        dir.write("L/2.BBS",
                  crlf({"COFFEE.ZIP 11-04-23 Caf\x82 games", "SAME.ZIP 11-05-23 Tool of games",
                        "V1.0.TAR 11-05-23 Two dots", "$(X)+[1].Z 11-05-23 Odd signs",
                        "M\x9a"
                        "LLER.ARJ 11-05-23 Umlaut",
                        "CAF\x90.ARJ 11-05-23 Accent"}));
        dir.write("L/3.BBS", crlf({"SECRET.ZIP 11-06-23 secret tool"}));
        // Enough files between two of one word that the step between them takes digits.
        std::vector<std::string> many;
        for (int i = 0; i < 40000; ++i) {
            std::string name = "XQ";  // no vowel and no digit: no query below finds it
            for (int n = i, k = 0; k < 5; ++k, n /= 10) name += "BCDFGHJKLM"[n % 10];
            many.push_back(name + ".TXT 11-07-23 filler");
        }
        many.push_back("ZEBRA.ZIP 11-08-23 The last tool");
        dir.write("L/4.BBS", crlf(many));
        for (const char* file : {"F1/a.zip", "F1/PKZ204G.EXE", "F1/HOSTILE.TXT", "F2/COFFEE.ZIP",
                                 "F2/SAME.ZIP", "F3/SECRET.ZIP", "F4/ZEBRA.ZIP"}) {
            dir.write(file, "x");
        }
        dir.write("site/.keep", "");
        ASSERT_EQ(publish(), 0);
    }
    int publish() {
        testing::Environment env = testing::board_env(dir.path());
        env["SOURCE_DATE_EPOCH"] = "1700000000";
        return testing::run_travex(dir.path(), {"-I", "site/index.html"}, env).status;
    }

    std::string found(const std::string& query) { return search_results(chromium, dir, query); }
    ScratchDir dir;
};

TEST_F(Search, WordsAndNamesFindTheirFilesByArea) {
    struct Case {
        const char* query;
        const char* found;
    };
    const Case cases[] = {
        {"tool", "Tools: A.ZIP GONE.ZIP | Games: SAME.ZIP | Big: ZEBRA.ZIP"},
        {"TOOL boa", "Tools: A.ZIP"},                 // every word, each the start of a word
        {"cafe", "Games: COFFEE.ZIP CAF\u00c9.ARJ"},  // é folded
        {"204", "Tools: PKZ204G.EXE"},                // a part of a name
        {"ip",                                        // inside words, names and descriptions alike
         "Tools: A.ZIP PKZ204G.EXE GONE.ZIP HOSTILE.TXT | Games: COFFEE.ZIP SAME.ZIP | Big: "
         "ZEBRA.ZIP"},
        {"pk*", "Tools: PKZ204G.EXE"},  // PK*.*
        {"*.ZIP", "Tools: A.ZIP GONE.ZIP | Games: COFFEE.ZIP SAME.ZIP | Big: ZEBRA.ZIP"},
        {"?.zip", "Tools: A.ZIP"},
        {"readme.*", "Tools: README"},  // an empty extension: a name without a dot
        {"readme.", "-"},               // a word as typed: no line holds "readme."
        {"v1.0.*", "Games: V1.0.TAR"},  // the last dot parts a name
        {"v1.*", "-"},
        {"v1.0.ta?.", "-"},  // its base is "V1.0"
        {"*.tar", "Games: V1.0.TAR"},
        {"$(?)%2B[1].*", "Games: $(X)+[1].Z"},    // signs are themselves ("+" in the address)
        {"m\u00fcl*", "Games: M\u00dcLLER.ARJ"},  // case ignored beyond ASCII too
        {"M\u00dc?LER.arj", "Games: M\u00dcLLER.ARJ"},
        {"f\u00e9", "Games: COFFEE.ZIP CAF\u00c9.ARJ"},  // a part of two that ends a word, folded
        {"secret", "-"},
        {"ool", "Tools: A.ZIP GONE.ZIP | Games: SAME.ZIP | Big: ZEBRA.ZIP"},  // inside a word
    };
    for (const Case& c : cases) {
        const std::string dom = found(c.query);
        ASSERT_FALSE(dom.empty()) << c.query;
        EXPECT_EQ(attribute(dom, "data-found"), c.found) << c.query;
    }
}

// The filler's words and names fill many pieces of the index, so a query that begins them all
// spans pieces.
TEST_F(Search, AQueryFindsWhatBeginsWithItAcrossPieces) {
    struct Case {
        const char* query;
        const char* status;
        const char* found;
    };
    // The first 100, in order, however the page parts their rows.
    const char* const first_100 = "100 XQBBBBB.TXT XQMMBBB.TXT";
    const Case cases[] = {
        {"xq", "40000 files found, the first 100 shown.", nullptr},
        {"xQ*.Txt", "40000 files found, the first 100 shown.", nullptr},
        {"qbbbbc", "1 file found.", "Big: XQBBBBC.TXT"},  // a part of a name
        {"zeb*", "1 file found.", "Big: ZEBRA.ZIP"},
        {"readme.*", "1 file found.", "Tools: README"},  // a name without a dot
        {"*bra.zip", "5 files found. * takes the rest of its part: bra after it is passed over.",
         "Tools: A.ZIP GONE.ZIP | Games: COFFEE.ZIP SAME.ZIP | Big: ZEBRA.ZIP"},
    };
    for (const Case& c : cases) {
        const std::string dom = found(c.query);
        ASSERT_FALSE(dom.empty()) << c.query;
        EXPECT_EQ(attribute(dom, "data-status"), c.status) << c.query;
        if (c.found != nullptr) {
            EXPECT_EQ(attribute(dom, "data-found"), c.found) << c.query;
        } else {
            EXPECT_EQ(attribute(dom, "data-ends"), first_100) << c.query;
        }
    }
}

// After "Show 100 more" the keyboard goes on from the first result added, not from the page's
// start.
TEST_F(Search, ShowingMoreMovesTheFocusToTheFirstResultAdded) {
    std::string html = dir.read("site/search.htm");
    html.insert(html.rfind("</body>"), R"(<script>setTimeout(function () {
          document.querySelector('#results > button').click();
          setTimeout(function () {
            var b = document.body, f = document.activeElement,
                rows = Array.prototype.slice.call(document.querySelectorAll('#results tbody tr'));
            b.dataset.focus = (rows.indexOf(f.closest('tr')) + 1) + ' ' + f.textContent;
            b.dataset.rows = rows.length;
          }, 3000);
        }, 3000);</script>)");
    dir.write("site/PROBE.HTM", html);
    const std::string dom =
        dump_dom(chromium, dir, "site/PROBE.HTM#q=xq", 1200, {"--virtual-time-budget=20000"});
    EXPECT_EQ(attribute(dom, "data-rows"), "200");
    const std::string focus = attribute(dom, "data-focus");
    // The filler's files are missing: a row without a download link is reached by its own.
    EXPECT_TRUE(focus.starts_with("101 in its list XQ")) << focus;
}

TEST_F(Search, AMissingFileHasNoLinkAndAHostileOneStaysText) {
    const std::string tool = found("gone");
    EXPECT_EQ(attribute(tool, "data-status"), "1 file found.");
    EXPECT_EQ(attribute(tool, "data-unlinked"), "GONE.ZIP");
    EXPECT_EQ(attribute(tool, "data-row"), "area1.htm#file-GONE.ZIP");

    const std::string alpha = found("alpha");
    const std::string page = dir.read("site/area1.htm");
    const std::size_t at =
        page.find("\"", page.find("<a href=", page.find("id=\"file-A.ZIP\""))) + 1;
    EXPECT_EQ(attribute(alpha, "data-link"), page.substr(at, page.find('"', at) - at))
        << "the download link of the area's page";

    const std::string hostile = found("alert");
    EXPECT_EQ(attribute(hostile, "data-found"), "Tools: HOSTILE.TXT");
    EXPECT_EQ(attribute(hostile, "data-images"), "0") << "a description makes no element";
    EXPECT_NE(hostile.find("&lt;/script&gt;&lt;img src=x onerror=alert(2)&gt;"), std::string::npos);

    const std::string none = found("nothing%20here");
    EXPECT_EQ(attribute(none, "data-status"), "No file matches.");
}

// A run after an upload and a file taken out, which makes the words and names from the last
// run's pieces, gives the page what one made anew would.
TEST_F(Search, AnUploadAndAFileTakenOutAreFoundAsTheyAreNow) {
    dir.write("L/1.BBS", crlf({"A.ZIP 11-01-23 Alpha tool for the board",
                               "PKZ204G.EXE 02-01-93 PKZIP 2.04g archiver",
                               "HOSTILE.TXT 11-03-23 hostile", "README 11-09-23 Read me first"}));
    dir.write("L/2.BBS",
              crlf({"COFFEE.ZIP 11-04-23 Caf\x82 games", "SAME.ZIP 11-05-23 Tool of games",
                    "NEWGAME.ZIP 11-10-23 A wombat tool"}));
    dir.write("F2/NEWGAME.ZIP", "x");
    ASSERT_EQ(publish(), 0);
    struct Case {
        const char* query;
        const char* found;
    };
    const Case cases[] = {
        {"tool", "Tools: A.ZIP | Games: SAME.ZIP NEWGAME.ZIP | Big: ZEBRA.ZIP"},
        {"wombat", "Games: NEWGAME.ZIP"},
        {"gone", "-"},
        {"new*", "Games: NEWGAME.ZIP"},
    };
    for (const Case& c : cases) {
        const std::string dom = found(c.query);
        ASSERT_FALSE(dom.empty()) << c.query;
        EXPECT_EQ(attribute(dom, "data-found"), c.found) << c.query;
    }
}

}  // namespace
}  // namespace travex

namespace travex {
namespace {

// A board of messy lines, and beside it a model of the board's own keyword search: the query as
// typed, ignoring ASCII case, anywhere in a file's listing line or its continuation lines.
const std::vector<std::string> kTools = {
    "SHAREWAR.ZIP 123456 05-01-93 [3] Shareware and freeware, for FidoNet",
    "QB45.ZIP 05-02-93 QBasic v2.04g compiler (c) 1993",
    "CPP.ZIP Turbo C++ 3.0, e-mail the sysop",
    "                              | SoundBlaster 16 driver",
    "AB201.COM A tiny tool",
    "DIZ.ZIP",
};
const std::vector<std::string> kDocs = {
    "!142.DOC Docs #1 for $10",
    "DISK.IMG 3.5\" disk image",
    "XMAS.TXT No\x89l songs, a tool of the season",
    "TINY.TXT tool tiny",
};

// The names of the files whose lines hold `query`, by the model.
std::set<std::string> found_by_the_board(const std::string& query) {
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::map<std::string, std::string> lines;  // name -> its lines
    std::string last;
    for (const std::vector<std::string>* listing : {&kTools, &kDocs}) {
        for (const std::string& line : *listing) {
            if (line[0] == ' ') {
                lines[last] += " " + line.substr(line.find('|') + 1);
            } else {
                last = line.substr(0, line.find(' '));
                lines[last] = line;
            }
        }
    }
    std::set<std::string> found;
    for (const auto& [name, text] : lines) {
        if (lower(text).find(lower(query)) != std::string::npos) found.insert(name);
    }
    return found;
}

class LikeTheBoard : public testing::Browser {
  protected:
    void SetUp() override {
        Browser::SetUp();
        if (IsSkipped()) return;
        dir.write("PB/FILECFG.PRO", area_record("Tools", "C:\\L\\1.BBS", "C:\\F1") +
                                        area_record("Docs", "C:\\L\\2.BBS", "C:\\F2"));
        dir.write("L/1.BBS", crlf(kTools));
        dir.write("L/2.BBS", crlf(kDocs));
        for (const char* file : {"F1/SHAREWAR.ZIP", "F1/QB45.ZIP", "F1/CPP.ZIP", "F1/AB201.COM",
                                 "F2/!142.DOC", "F2/DISK.IMG", "F2/XMAS.TXT", "F2/TINY.TXT"}) {
            dir.write(file, "x");
        }
        dir.write("F1/DIZ.ZIP",
                  testing::zip_of({{"FILE_ID.DIZ", "Described by its own DIZ\r\n"}}, 0x2A21, 0));
        dir.write("site/.keep", "");
        testing::Environment env = testing::board_env(dir.path());
        ASSERT_EQ(testing::run_travex(dir.path(), {"-I", "site/index.html"}, env).status, 0);
    }
    ScratchDir dir;
};

// Every query finds at least what the board finds, and more only where the page's own rules
// add: accents folded, the words of a query in any order, a FILE_ID.DIZ read.
TEST_F(LikeTheBoard, AQueryFindsWhatTheBoardFindsAndMoreOnlyWhereItsOwnRulesAdd) {
    struct Case {
        const char* query;
        std::set<std::string> added;  // beyond the board's
    };
    const Case cases[] = {
        {"ware", {}},
        {"blaster", {}},
        {"net", {}},
        {"basic", {}},
        {"2.04", {}},
        {"1", {}},
        {"4", {}},
        {"c++", {}},
        {"(c)", {}},
        {"#1", {}},
        {"$10", {}},
        {"3.5\"", {}},
        {"e-mail", {}},
        {"93", {}},
        {"05-01", {}},
        {"[3]", {}},

        {"2345", {}},
        {"ic", {}},
        {"er", {}},
        {"01", {}},
        {"++", {}},
        {"tiny tool", {"TINY.TXT"}},
        {"described", {"DIZ.ZIP"}},
        {"noel", {"XMAS.TXT"}},
    };
    for (const Case& c : cases) {
        std::string address;
        for (const char ch : std::string(c.query)) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
            address += std::isalnum(static_cast<unsigned char>(ch)) ? std::string(1, ch) : hex;
        }
        const std::string groups = attribute(search_results(chromium, dir, address), "data-found");
        std::set<std::string> found;
        for (std::size_t at = 0; at < groups.size();) {
            const std::size_t end = std::min(groups.find(' ', at), groups.size());
            const std::string word = groups.substr(at, end - at);
            if (word != "|" && word != "-" && !word.ends_with(':')) found.insert(word);
            at = end + 1;
        }
        std::set<std::string> expected = found_by_the_board(c.query);
        EXPECT_FALSE(expected.empty() && c.added.empty()) << c.query << ": the case shows nothing";
        expected.insert(c.added.begin(), c.added.end());
        EXPECT_EQ(found, expected) << c.query;
    }
}

}  // namespace
}  // namespace travex
