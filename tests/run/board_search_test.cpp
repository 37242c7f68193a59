// The search's index as a run writes it: only the files a visitor may see, every piece named in
// search.htm and none left over from an earlier board, and an unchanged board's pieces untouched.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/fixture.h"

namespace travex {
namespace {

using testing::crlf;
using testing::ScratchDir;

std::string record(const std::string& name, const std::string& listing, unsigned level = 0) {
    std::string bytes(266, '\0');
    bytes.replace(0, name.size(), name);
    bytes.replace(80, listing.size(), listing);
    bytes[240] = static_cast<char>(level & 0xFF);
    bytes[241] = static_cast<char>(level >> 8);
    return bytes;
}

struct Site {
    Site() {
        dir.write("L/1.BBS", crlf({"TOOLKIT.ZIP 11-01-23 A kit of tools"}));
        dir.write("L/2.BBS", crlf({"GAMEPACK.ZIP 11-02-23 Quokka games"}));
        dir.write("L/3.BBS", crlf({"HIDDEN.ZIP 11-03-23 Wombat secrets"}));
        dir.write("site/.keep", "");
        areas(true);
    }
    void areas(bool with_games) {
        dir.write("PB/FILECFG.PRO",
                  record("Tools", "C:\\L\\1.BBS") +
                      (with_games ? record("Games", "C:\\L\\2.BBS") : record("", "")) +
                      record("Members", "C:\\L\\3.BBS", 100));
    }
    int run() {
        return testing::run_travex(dir.path(), {"-I", "site/index.html"},
                                   testing::board_env(dir.path()))
            .status;
    }
    // Every piece's bytes, one after another, each checked to be one search.htm names, so that
    // none is left over from an earlier run.
    std::string named_pieces() const {
        const std::string page = dir.read("site/search.htm");
        std::string all;
        for (const auto& [name, bytes] : pieces()) {
            EXPECT_NE(page.find("\"" + name + "\""), std::string::npos)
                << name << " is not named by search.htm";
            all += bytes;
        }
        return all;
    }
    // Every piece of the index in the site, by name, with its bytes.
    std::map<std::string, std::string> pieces() const {
        std::map<std::string, std::string> found;
        for (const std::string& name : dir.list("site")) {
            if (name.starts_with("search-")) found[name] = dir.read("site/" + name);
        }
        return found;
    }
    ScratchDir dir;
};

TEST(SearchIndex, HoldsOnlyWhatTheVisitorMaySeeAndNothingLeftOver) {
    Site site;
    ASSERT_EQ(site.run(), 0);
    std::string all = site.named_pieces();
    EXPECT_NE(all.find("GAMEPACK"), std::string::npos);
    EXPECT_NE(all.find("gamepack.zip"), std::string::npos);
    EXPECT_NE(all.find("\"quokka\""), std::string::npos);
    for (const char* hidden : {"HIDDEN", "hidden", "ombat", "Members"}) {
        EXPECT_EQ(all.find(hidden), std::string::npos) << hidden;
    }
    for (const char* hidden : {"HIDDEN", "ombat", "Members"}) {
        EXPECT_EQ(site.dir.read("site/search.htm").find(hidden), std::string::npos) << hidden;
    }

    site.areas(false);
    ASSERT_EQ(site.run(), 0);
    all = site.named_pieces();
    for (const char* gone : {"GAMEPACK", "gamepack"}) {
        EXPECT_EQ(all.find(gone), std::string::npos) << "a removed area's files are gone";
    }
    EXPECT_EQ(all.find("quokka"), std::string::npos);
    EXPECT_NE(all.find("TOOLKIT"), std::string::npos);
}

TEST(SearchIndex, AnUnchangedBoardRewritesNoPiece) {
    Site site;
    ASSERT_EQ(site.run(), 0);
    const auto stamp = [&](const std::string& name) {
        struct stat st {};
        EXPECT_EQ(stat((site.dir.path() + "/site/" + name).c_str(), &st), 0) << name;
        return std::make_pair(st.st_ino, st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec);
    };
    std::map<std::string, std::pair<ino_t, long>> first;
    for (const auto& [name, bytes] : site.pieces()) first[name] = stamp(name);
    first["search.htm"] = stamp("search.htm");
    ASSERT_GT(first.size(), 3u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int again = 0; again < 2; ++again) {
        ASSERT_EQ(site.run(), 0);
        for (const auto& [name, was] : first) EXPECT_EQ(stamp(name), was) << name;
        EXPECT_EQ(site.pieces().size() + 1, first.size());
    }
    // The piece of an area's rows, which holds its names as the first of its columns.
    const auto rows_of = [&site](const std::string& file) {
        for (const auto& [name, bytes] : site.pieces()) {
            if (bytes.starts_with("travexPiece([[\"" + file + "\"")) return name;
        }
        return std::string();
    };
    const std::string games = rows_of("GAMEPACK.ZIP"), tools = rows_of("TOOLKIT.ZIP");
    ASSERT_FALSE(games.empty());
    ASSERT_FALSE(tools.empty());
    const std::string games_bytes = site.dir.read("site/" + games);

    site.dir.write("L/1.BBS", crlf({"TOOLKIT.ZIP 11-01-23 A kit of tools, now with a numbat"}));
    ASSERT_EQ(site.run(), 0);
    std::string all;
    for (const auto& [name, bytes] : site.pieces()) all += bytes;
    EXPECT_NE(all.find("\"numbat\""), std::string::npos) << "a changed listing is indexed anew";
    EXPECT_EQ(stamp(games), first[games]) << "an unchanged area's rows keep their piece";
    EXPECT_NE(rows_of("TOOLKIT.ZIP"), tools) << "a changed area's rows have a new one";

    // A download counter is no word: when only counters change, the pieces of words and names
    // stay, and the area's rows show the new count.
    const auto words_and_names = [&site, &stamp] {
        std::map<std::string, std::pair<ino_t, long>> stamps;
        for (const auto& [name, bytes] : site.pieces()) {
            if (!bytes.starts_with("travexPiece([[")) stamps[name] = stamp(name);
        }
        return stamps;
    };
    site.dir.write("L/1.BBS", crlf({"TOOLKIT.ZIP 11-01-23 [3] A kit of tools, now with a numbat"}));
    ASSERT_EQ(site.run(), 0);
    const auto counted = words_and_names();
    ASSERT_GE(counted.size(), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    site.dir.write("L/1.BBS", crlf({"TOOLKIT.ZIP 11-01-23 [4] A kit of tools, now with a numbat"}));
    ASSERT_EQ(site.run(), 0);
    EXPECT_EQ(words_and_names(), counted);
    EXPECT_NE(site.dir.read("site/" + rows_of("TOOLKIT.ZIP")).find(",[4],"), std::string::npos);
    for (const auto& [name, was] : counted) {
        EXPECT_NE(site.dir.read("site/search.htm").find("\"" + name + "\""), std::string::npos);
    }

    // What the manifest says of them counts only while it passes its check.
    const std::string page = site.dir.read("site/search.htm");
    std::string manifest = site.dir.read("site/.travex/manifest");
    const std::size_t line = manifest.find("\nsearch ");
    ASSERT_NE(line, std::string::npos);
    manifest[manifest.find('\n', line + 1) - 1] = '}';
    site.dir.write("site/.travex/manifest", manifest);
    site.dir.write("L/1.BBS", crlf({"TOOLKIT.ZIP 11-01-23 [5] A kit of tools, now with a numbat"}));
    ASSERT_EQ(site.run(), 0);
    const auto data = [](const std::string& html) {
        const std::size_t at = html.find("id=\"search-data\">");
        return html.substr(at, html.find("\"areas\"", at) - at);
    };
    EXPECT_EQ(data(site.dir.read("site/search.htm")), data(page));

    // A piece that is no longer as the run left it is made again, the same bytes by the same name.
    site.dir.write("site/" + games, "travexPiece([]);\n");
    site.dir.write("L/2.BBS", crlf({"GAMEPACK.ZIP 11-02-23 Quokka games", " | and a bilby"}));
    ASSERT_EQ(site.run(), 0);
    EXPECT_EQ(site.dir.read("site/" + games), games_bytes);
    EXPECT_NE(site.dir.read("site/search.htm").find("\"" + games + "\""), std::string::npos);
}

// An upload, a file added at the end of a listing, makes again only the pieces of words and
// names that its words and name fall in; the others keep their files, and none is left over.
TEST(SearchIndex, AFileAddedAtAListingsEndRewritesOnlyThePiecesItFallsIn) {
    Site site;
    std::vector<std::string> lines;
    for (int i = 0; i < 8000; ++i) {
        const std::string n = std::to_string(i);
        lines.push_back("F" + n + ".ZIP 11-01-23 own" + n + " word" + n);
    }
    site.dir.write("L/1.BBS", crlf(lines));
    ASSERT_EQ(site.run(), 0);
    const auto stamps = [&site] {
        std::map<std::string, ino_t> found;
        for (const auto& [name, bytes] : site.pieces()) {
            struct stat st {};
            EXPECT_EQ(stat((site.dir.path() + "/site/" + name).c_str(), &st), 0);
            if (!bytes.starts_with("travexPiece([[")) found[name] = st.st_ino;  // not rows
        }
        return found;
    };
    const std::map<std::string, ino_t> before = stamps();
    ASSERT_GE(before.size(), 4u) << "the words and names take several pieces";

    lines.push_back("UPLOAD.ZIP 11-05-23 A numbat");
    site.dir.write("L/1.BBS", crlf(lines));
    ASSERT_EQ(site.run(), 0);
    const std::map<std::string, ino_t> after = stamps();
    std::size_t kept = 0;
    for (const auto& [name, inode] : after) kept += before.count(name) && before.at(name) == inode;
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, after.size());
    std::string all = site.named_pieces();
    for (const auto& [name, bytes] : site.pieces()) {
        if (!after.count(name) || before.count(name)) continue;
        bool takes = false;  // a word, a part of one, its date or the name of the new file
        for (const char* its :
             {"\"a\"", "\"numbat\"", "\" umbat\"", "\" mbat\"", "\" bat\"", "\"11-05-23\"",
              "\"upload\"", "\"pload\"", "\"load\"", "\"oad\"", "\"zip\"", "upload.zip"}) {
            takes = takes || bytes.find(its) != std::string::npos;
        }
        EXPECT_TRUE(takes) << name << " is made again though the new file is not in it";
    }
    EXPECT_NE(all.find("\"numbat\""), std::string::npos);
    EXPECT_NE(all.find("upload.zip"), std::string::npos);

    // A file taken out of its listing is taken out of every piece.
    lines.erase(lines.begin() + 5000);
    site.dir.write("L/1.BBS", crlf(lines));
    ASSERT_EQ(site.run(), 0);
    all = site.named_pieces();
    for (const char* gone : {"\"own5000\"", "\"word5000\"", "\"F5000.ZIP\"", "f5000.zip"}) {
        EXPECT_EQ(all.find(gone), std::string::npos) << gone;
    }
    EXPECT_NE(all.find("\"own5001\""), std::string::npos);
    EXPECT_NE(all.find("\"numbat\""), std::string::npos);

    // A kept piece that is no longer as the run left it has every piece made anew.
    const std::string damaged = stamps().begin()->first;
    site.dir.write("site/" + damaged, "travexPiece([]);\n");
    lines.push_back("BILBY.ZIP 11-06-23 A bilby");
    site.dir.write("L/1.BBS", crlf(lines));
    ASSERT_EQ(site.run(), 0);
    all.clear();
    for (const auto& [name, bytes] : site.pieces()) {
        EXPECT_NE(bytes, "travexPiece([]);\n") << name;
        all += bytes;
    }
    for (const char* word : {"\"numbat\"", "\"bilby\"", "\"word7999\"", "\"own0\""}) {
        EXPECT_NE(all.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace travex
