// The search's words and names after an upload: files added at the ends of areas give the same
// index as one made anew, through the pieces they fall in alone; any other change is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "search/search_index.h"
#include "search/search_patch.h"
#include "support/search_found.h"

namespace travex {
namespace {

using testing::Found;
using testing::Place;
using File = testing::SearchFile;
using Sources = testing::SearchBoard;

// The name of the board's file `n`, long enough that the names take several pieces.
std::string name_of(int n) {
    return "FILE" + std::to_string(n) + "-OF-A-LARGE-BOARD.ZIP";
}

// The board's files in three areas: 1,500 each, two of whose words are their own and one is
// shared with many, so that the words and the names take several pieces.
std::vector<File> board() {
    std::vector<File> files;
    for (std::uint32_t area = 0; area < 3; ++area) {
        for (int i = 0; i < 1500; ++i) {
            const std::string n = std::to_string(area * 1500 + i);
            files.push_back(File{area, name_of(static_cast<int>(area) * 1500 + i),
                                 "own" + n + " word" + n + " shared" + std::to_string(i % 7)});
        }
    }
    files[0].name = "&START.ZIP";     // the first name, which the data writes with an escape
    files[4000].name = "ODD\".ZI\\";  // a name whose JSON has an escaped quote and backslash
    return files;
}

// The last run's index of `before`, patched for `after`: false when the patch is refused. `made`
// counts the pieces made again.
bool patched(const Sources& before, const Sources& after, Found& result, std::size_t& made) {
    const testing::Patched patched = testing::patch_board(before, after);
    EXPECT_EQ(patched.fault, "");
    if (patched.refused) return false;
    EXPECT_EQ(testing::first_difference(patched.patched, patched.anew), "")
        << "the patched index finds what one made anew finds";
    result = patched.patched;
    made = patched.made;
    return true;
}

TEST(SearchPatch, FilesAddedAtTheEndsOfAreasFindTheirFilesThroughThePiecesTheyFallIn) {
    const std::vector<File> files = board();
    std::vector<File> more = files;
    // One word that comes before all others, one that is known, one new in the middle; a name
    // whose parts are words of their own.
    more.insert(more.begin() + 1500, File{0, "AAUPLOAD.ZIP", "aaaa word7 middling"});
    more.insert(more.begin() + 1501, File{0, name_of(7), "own7 again"});
    more.insert(more.begin() + 3002, File{1,
                                          "\x81"
                                          "BER&<.ZIP",
                                          "\x81"
                                          "ber caf\x82"});  // ü, é
    more.push_back(File{2, "ZZLAST.ARJ", "shared3"});
    const Sources before(files), after(more);
    const SearchIndex whole =
        search_words_index(before.of(), search_areas(before.of(), before.keys, {}));
    ASSERT_GE(whole.pieces.size(), 5u) << "the words and names take several pieces";

    Found result;
    std::size_t made = 0;
    ASSERT_TRUE(patched(before, after, result, made));
    EXPECT_LT(made, whole.pieces.size()) << "pieces the new files do not fall in stay";
    EXPECT_EQ(result.words["aaaa"], (std::set<Place>{{10, 1500}}));
    EXPECT_EQ(result.words["own7"], (std::set<Place>{{10, 7}, {10, 1501}}));
    EXPECT_EQ(result.words[" upload"], (std::set<Place>{{10, 1500}})) << "a part of its name";
    EXPECT_EQ(result.words["shared3"].count(Place{12, 1500}), 1u);
    EXPECT_EQ(result.names.count({"ZZLAST.ARJ", Place{12, 1500}}), 1u);
    EXPECT_EQ(result.words["cafe"], (std::set<Place>{{11, 1500}}));
    EXPECT_EQ(result.words["uber"], (std::set<Place>{{11, 1500}}));
    EXPECT_EQ(result.names.count({"\u00fc"
                                  "BER&<.ZIP",
                                  Place{11, 1500}}),
              1u);
    EXPECT_EQ(result.names.count({"&START.ZIP", Place{10, 0}}), 1u);
}

// An area changed otherwise, a file edited or taken out, has its files taken out of every piece
// and entered again: a word only they had is gone.
TEST(SearchPatch, AnAreaChangedOtherwiseIsEnteredAgain) {
    const std::vector<File> files = board();
    std::vector<File> changed = files;
    changed[1600].line = "own1600 edited";  // area 11, whose numbers have others after them
    changed.erase(changed.begin() + 2999);  // its last file
    changed.erase(changed.begin() + 1500);  // its first
    changed.insert(changed.begin() + 1500, File{0, "NEW.ZIP", "new"});
    const Sources before(files), after(changed);
    Found result;
    std::size_t made = 0;
    ASSERT_TRUE(patched(before, after, result, made));
    EXPECT_EQ(result.words.count("word1600"), 0u);
    EXPECT_EQ(result.words["edited"], (std::set<Place>{{11, 99}})) << "one file on";
    EXPECT_EQ(result.words["own1600"], (std::set<Place>{{11, 99}}));
    EXPECT_EQ(result.words["own1501"], (std::set<Place>{{11, 0}}));
    EXPECT_EQ(result.words.count("own2999"), 0u);
    EXPECT_EQ(result.words.count("own1500"), 0u);
    EXPECT_EQ(result.words["new"], (std::set<Place>{{10, 1500}}));
    EXPECT_EQ(result.names.count({name_of(2999), Place{11, 1499}}), 0u);
    EXPECT_EQ(result.words["shared1"].count(Place{12, 1499}), 1u);
}

// An area whose files are as many as they were but one of them edited is entered again too,
// while another area only gains a file; its names only when one of them changed.
TEST(SearchPatch, AnAreaEditedInPlaceIsEnteredAgain) {
    const std::vector<File> files = board();
    std::vector<File> edited = files;
    edited[1600].line = "own1600 edited";
    edited.insert(edited.begin() + 1500, File{0, "NEW.ZIP", "new"});
    Found result;
    std::size_t made = 0;
    const Sources before(files), after(edited);
    ASSERT_TRUE(patched(before, after, result, made));
    const SearchIndex whole =
        search_words_index(before.of(), search_areas(before.of(), before.keys, {}));
    EXPECT_LT(made, whole.pieces.size()) << "pieces that come out as they were are not made again";
    EXPECT_EQ(result.words.count("word1600"), 0u);
    EXPECT_EQ(result.words["edited"], (std::set<Place>{{11, 100}}));
    EXPECT_EQ(result.words["new"], (std::set<Place>{{10, 1500}}));

    // Its names are as they were, so of the names only the piece of the upload's is read.
    const std::vector<SearchArea> was = search_areas(before.of(), before.keys, {});
    WordsPatch patch;
    ASSERT_TRUE(plan_words_patch(patch, whole.data, after.of(), after.keys, was,
                                 search_areas(after.of(), after.keys, was)));
    const auto names_read = std::count_if(
        patch.names.ranges.begin(), patch.names.ranges.end(), [&patch](const PieceRange& r) {
            return std::find(patch.leaves.begin(), patch.leaves.end(), r.leaf) !=
                   patch.leaves.end();
        });
    EXPECT_EQ(names_read, 1);
    ASSERT_GE(patch.names.ranges.size(), 2u);

    // A file renamed in place has its area's names entered again.
    std::vector<File> renamed = files;
    renamed[1601].name = "RENAMED.ZIP";
    ASSERT_TRUE(patched(before, Sources(renamed), result, made));
    EXPECT_EQ(result.names.count({"RENAMED.ZIP", Place{11, 101}}), 1u);
    EXPECT_EQ(result.names.count({name_of(1601), Place{11, 101}}), 0u);
    EXPECT_EQ(result.words["renamed"], (std::set<Place>{{11, 101}}));
}

// A word that every file has, as "zip" is the word of every .ZIP, takes more than a piece alone
// on a large board; it does not keep an upload or an edit from being patched.
TEST(SearchPatch, AWordOfEveryFileLargerThanAPieceIsPatched) {
    std::vector<File> files;
    for (std::uint32_t area = 0; area < 3; ++area) {
        for (int i = 0; i < 30000; ++i) {
            files.push_back(File{area, "F" + std::to_string(area * 30000 + i) + ".ZIP", "x"});
        }
    }
    std::vector<File> changed = files;
    changed[30000 + 5].line = "x edited";
    changed.insert(changed.begin() + 30000, File{0, "NEW.ZIP", "new"});
    const Sources before(files), after(changed);
    const SearchIndex whole =
        search_words_index(before.of(), search_areas(before.of(), before.keys, {}));
    ASSERT_TRUE(std::any_of(whole.pieces.begin(), whole.pieces.end(), [](const SearchPiece& p) {
        return p.bytes.size() > kPieceBytes + kPieceBytes / 4;
    })) << "a word's files fill more than a piece";

    Found result;
    std::size_t made = 0;
    ASSERT_TRUE(patched(before, after, result, made));
    EXPECT_EQ(result.words["new"], (std::set<Place>{{10, 30000}}));
    EXPECT_EQ(result.words["edited"], (std::set<Place>{{11, 5}}));
    EXPECT_EQ(result.words["zip"].size(), changed.size());
}

TEST(SearchPatch, ChangesTooLargeOrOfTheAreasAreRefused) {
    const std::vector<File> files = board();
    std::vector<File> all = files, overflowing = files, same = files, growing = files;
    for (File& file : all) file.line += " more";
    for (int i = 0; i < 300; ++i) {  // more than an area of 1,500 has room for
        overflowing.insert(overflowing.begin() + 3000, File{1, "X.ZIP", "x"});
    }
    for (int i = 0; i < 2000; ++i) {  // new words that all fall in the last piece
        const std::string n = std::to_string(i);
        growing.push_back(File{2, "G" + n + ".ZIP", "zzgrowingbyalongword" + n});
    }
    const Sources before(files);
    for (const auto& [after, what] : {std::pair{&all, "every area changed"},
                                      {&overflowing, "an area past its room"},
                                      {&growing, "a piece grown by more than a quarter"},
                                      {&same, "nothing changed"}}) {
        Found result;
        std::size_t made = 0;
        EXPECT_FALSE(patched(before, Sources(*after), result, made)) << what;
    }

    // A file changed in its description, so that its area is entered again in every piece.
    std::vector<File> more = files;
    more.front().line += " changed";
    const Sources after(more);
    std::vector<SearchArea> was = search_areas(before.of(), before.keys, {});
    const SearchIndex last = search_words_index(before.of(), was);
    const std::vector<SearchArea> now = search_areas(after.of(), after.keys, was);
    WordsPatch patch;
    ASSERT_TRUE(plan_words_patch(patch, last.data, after.of(), after.keys, was, now));
    // A piece that is not as the index writes one is not patched.
    for (const char* damaged :
         {"travexPiece([\"new\",\"1\",\"old\"]);\n", "travexPiece([]",
          "travexPiece([\"b\",\"1\",\"a\",\"2\"]);\n", "travexPiece([\"new\",\"1x\"]);\n"}) {
        const std::vector<std::string> bytes(patch.leaves.size(), damaged);
        SearchIndex index;
        std::vector<std::string> named;
        EXPECT_FALSE(apply_words_patch(patch, bytes, index, named)) << damaged;
    }
    // Nor is a last run's numbering that would take a number past what the page holds.
    std::vector<SearchArea> far = was;
    far.back().first = 0x7FFFFF00;
    EXPECT_EQ(search_areas(after.of(), after.keys, far), now) << "numbered anew";
    // Nor are areas other than the last run's.
    was[1].number = 99;
    WordsPatch other;
    EXPECT_FALSE(plan_words_patch(other, last.data, after.of(), after.keys, was, now));
}

}  // namespace
}  // namespace travex
