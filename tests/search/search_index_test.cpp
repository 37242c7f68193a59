// The board search's index: the words a file is found by, folded as a query is, and the pieces'
// texts, which no description can end or break out of.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <span>
#include <sstream>

#include <string>
#include <vector>

#include "page/json_text.h"
#include "search/search_index.h"
#include "search/search_words.h"
#include "support/fixture.h"
#include "support/search_found.h"
#include "support/steps.h"

namespace travex {
namespace {

TEST(SearchWords, FoldLikeTheQuery) {
    struct Case {
        const char* text;
        int code_page;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"PKZIP 2.04g, the STANDARD archiver",
         437,
         {"pkzip", "2", "04g", "the", "standard", "archiver"}},
        {"Caf\x82 \x9A"
         "ber Stra\xE1"
         "e",
         437,
         {"cafe", "uber", "strasse"}},                                      // é Ü ß
        {"\x80\x92SAR \x9D", 850, {"caesar", "o"}},                         // Ç Æ Ø
        {"\x8F\x90\x88\x82\x85\x92 \xAC\xA8\xE0", 866, {"привет", "мир"}},  // ПРИВЕТ мир
        {"\xB3 box \xC4\xC4 art \xB3", 437, {"box", "art"}},                // drawing separates
        {"\xE4\xE3 \xE6", 437, {"σπ", "μ"}},                                // Σπ µ
        {"", 437, {}},
        // Long words, read eight bytes at a time, and the bytes just outside each range of
        // letters and digits, which end a word there as anywhere.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz",
         437,
         {"abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz"}},
        {"Archiver\x82xx12345678@AZ[az`09{/:\x7F"
         "DOWNLOADS",
         437,
         {"archiverexx12345678", "az", "az", "09", "downloads"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folded_words(c.text, c.code_page), c.words) << c.text;
    }
}

TEST(SearchWords, NoTextEndsTheScriptItIsIn) {
    std::string json;
    append_json_string(json, "\");alert(1);(\"</script><!--\\\x01\t&", 437);
    EXPECT_EQ(json, "\"\\\");alert(1);(\\\"\\u003c/script\\u003e\\u003c!--\\\\\\t\\u0026\"");
}

TEST(SearchIndex, PieceNames) {
    EXPECT_TRUE(is_search_piece("search-0123456789abcdef.js"));
    for (const char* leaf : {"search-0123456789ABCDEF.js", "search-0123456789abcde.js",
                             "search.htm", "search-0123456789abcdef.js.bak", "../search-0.js"}) {
        EXPECT_FALSE(is_search_piece(leaf)) << leaf;
    }
}

// The files the index gives `word`, read from its pieces as the search page reads the steps.
std::vector<std::uint32_t> files_of_word(const SearchIndex& index, const std::string& word) {
    for (const SearchPiece& piece : index.pieces) {
        const std::size_t at = piece.bytes.find("\"" + word + "\",\"");
        if (at == std::string::npos) continue;
        const std::size_t steps = at + word.size() + 4;
        return testing::numbers_of_steps(
            std::string_view(piece.bytes).substr(steps, piece.bytes.find('"', steps) - steps));
    }
    return {};
}

// A part of a name that ends more than one of its words, or that a description has too, gives
// each file once, in order.
TEST(SearchIndex, APartOfANameGivesEachFileOnce) {
    std::vector<IndexArea> areas(1);
    areas[0].number = 1;
    areas[0].name = "Files";
    areas[0].page = "area1.htm";
    const std::string line = "zip files, zipped";
    const DescriptionLine marks[] = {{line.data(), static_cast<std::uint32_t>(line.size())}};
    ListedFiles files;
    const char* names[] = {"ZIPZIP.ZIP", "PKZIP.ZIP", "ZIP.TXT", "README"};
    for (int i = 0; i < 4; ++i) {
        BoardRow row;
        row.name = names[i];
        row.href = names[i];
        if (i == 3) row.lines = marks;
        files.add(row, 0);
    }
    const Template none;
    const ListSources sources{areas, files, 437, "Board", "index.html", "", none, none};
    const SearchIndex index = build_search_index(sources);
    struct Case {
        const char* word;
        std::vector<std::uint32_t> files;
    };
    const Case cases[] = {
        {"zip", {0, 1, 2, 3}}, {"zipzip", {0}}, {" pzip", {0}}, {" kzip", {1}},
        {"pzip", {}},          {"zipped", {3}}, {"txt", {2}},   {"ip", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(files_of_word(index, c.word), c.files) << c.word;
}

// An inner key that ends many tokens gives each of their files once, in order, however many.
TEST(SearchIndex, AnInnerKeyOfManyTokensGivesEachFileOnceInOrder) {
    std::vector<IndexArea> areas(1);
    areas[0].number = 1;
    areas[0].name = "Files";
    areas[0].page = "area1.htm";
    std::vector<std::string> lines;
    for (int i = 0; i < 6000; ++i) lines.push_back("t" + std::to_string(i % 3) + "zip");
    std::vector<DescriptionLine> marks;
    for (const std::string& line : lines) {
        marks.push_back({line.data(), static_cast<std::uint32_t>(line.size())});
    }
    ListedFiles files;
    std::vector<std::string> names;
    for (int i = 0; i < 6000; ++i) names.push_back("F" + std::to_string(i) + ".TXT");
    for (int i = 0; i < 6000; ++i) {
        BoardRow row;
        row.name = names[i];
        row.href = names[i];
        row.lines = std::span(marks).subspan(i, 1);
        files.add(row, 0);
    }
    const Template none;
    const ListSources sources{areas, files, 437, "Board", "index.html", "", none, none};
    const SearchIndex index = build_search_index(sources);
    std::vector<std::uint32_t> all(6000), first;
    for (std::uint32_t i = 0; i < 6000; ++i) all[i] = i;
    for (std::uint32_t i = 0; i < 6000; i += 3) first.push_back(i);
    EXPECT_EQ(files_of_word(index, " zip"), all) << "the files of three tokens, in order";
    EXPECT_EQ(files_of_word(index, " ip"), all);
    EXPECT_EQ(files_of_word(index, " 0zip"), first) << "the files of one";
}

// Files of the same name, as many boards have in several areas, are never parted between two
// pieces of names: a query of that name loads the one piece whose range begins with it.
TEST(SearchIndex, FilesOfOneNameStayInOnePiece) {
    std::vector<testing::SearchFile> files;
    for (std::uint32_t area = 0; area < 3; ++area) {
        for (int i = 0; i < 1500; ++i) {
            files.push_back(testing::SearchFile{area, "F" + std::to_string(i) + ".ZIP", "x"});
            files.push_back(testing::SearchFile{area, "README.TXT", "x"});
        }
    }
    const testing::SearchBoard board(files);
    const std::vector<SearchArea> areas = search_areas(board.of(), board.keys, {});
    const SearchIndex index = search_words_index(board.of(), areas);
    testing::Found found;
    EXPECT_EQ(testing::read_found(index.data, index.pieces, areas, board, found), "");
    EXPECT_EQ(found.names.size(), files.size());
}

// The tests' reader of the index reads what the page's own script reads, on the index of a messy
// board patched after an upload (so that it has a recent piece): every key with its files, and
// every name.
TEST(SearchIndex, TheTestsReaderReadsWhatThePagesScriptReads) {
    if (std::system("command -v node >/dev/null") != 0) GTEST_SKIP() << "Node.js is not installed";
    std::vector<testing::SearchFile> files = {
        {0, "PKZ204G.EXE", "PKZip v2.04g, (c) 1993"},
        {0, "CAF\x82.ZIP", "Caf\x82 au lait"},
        {1, "!142.DOC", "Docs #1 for $10\nSoundBlaster 16"},
        {2, "C++.ZIP", "Turbo C++ and e-mail"},
    };
    const testing::SearchBoard before(files);
    files.insert(files.begin() + 3, {1, "NEW.ZIP", "Shareware uploaded tonight"});
    const testing::SearchBoard after(files);
    const testing::Patched patched = testing::patch_board(before, after);
    ASSERT_FALSE(patched.refused);
    ASSERT_EQ(patched.fault, "");
    ASSERT_NE(patched.index.data.find("\"recent\""), std::string::npos);
    testing::ScratchDir dir;
    dir.write("data.json", "{" + patched.index.data + "}");
    for (const SearchPiece& piece : patched.index.pieces) dir.write(piece.leaf, piece.bytes);
    const std::string decoded = testing::output_of(
        "node '" TRAVEX_SOURCE_DIR "/tests/support/decode_index.mjs' '" + dir.path() + "'");
    std::map<std::string, std::set<testing::Place>> words;
    std::size_t names = 0;
    const auto place = [&patched](std::uint32_t n) {
        for (const SearchArea& area : patched.now) {
            if (n >= area.first && n - area.first < area.files) {
                return testing::Place{area.number, n - area.first};
            }
        }
        return testing::Place{-1, n};
    };
    std::istringstream lines(decoded);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind, key, numbers;
        std::getline(fields, kind, '\t');
        std::getline(fields, key, '\t');
        std::getline(fields, numbers);
        if (kind == "name") {
            ++names;
            continue;
        }
        std::istringstream each(numbers);
        for (std::uint32_t n; each >> n;) words[key].insert(place(n));
    }
    EXPECT_EQ(words, patched.patched.words);
    EXPECT_EQ(names, patched.patched.names.size());
    EXPECT_TRUE(words.count(" areware")) << "a key inside a token, from the recent piece";
}

}  // namespace
}  // namespace travex
