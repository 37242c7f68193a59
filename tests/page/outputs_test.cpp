#include "page/outputs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace travex {
namespace {

// Each name the board gives a file is read back as the kind and number it was made of, and a
// name that is near one but not the board's is of no kind.
TEST(Outputs, ANameIsOfTheKindAndNumberItWasMadeOf) {
    const struct {
        const char* leaf;
        Output output;
        std::uint64_t number;
    } made[] = {
        {"index.json", Output::board_data, 0},
        {"new.htm", Output::new_files, 0},
        {"new.xml", Output::board_feed, 0},
        {"all.htm", Output::all_files, 1},
        {"all2.htm", Output::all_files, 2},
        {"search.htm", Output::search_page, 0},
        {"search-0123456789abcdef.js", Output::search_piece, 0x0123456789abcdefull},
        {"area7.htm", Output::area_page, 7},
        {"area123456789.xml", Output::area_feed, 123456789},
        {"area1.json", Output::area_data, 1},
        {"area2.sha256", Output::area_sums, 2},
        {"area3-contents.htm", Output::area_contents, 3},
    };
    std::set<Output> seen;
    for (const auto& m : made) {
        const OutputOf of = output_of(m.leaf);
        ASSERT_NE(of.kind, nullptr) << m.leaf;
        EXPECT_EQ(of.kind->output, m.output) << m.leaf;
        EXPECT_EQ(of.number, m.number) << m.leaf;
        EXPECT_EQ(output_name(m.output, m.number), m.leaf);
        seen.insert(m.output);
    }
    // A link's name is the board's choice, from its directory's last part.
    for (const char* link : {"files/utils", "files/utils-7", "files/Dos Games"}) {
        const OutputOf of = output_of(link);
        ASSERT_NE(of.kind, nullptr) << link;
        EXPECT_EQ(of.kind->output, Output::download_link) << link;
        seen.insert(of.kind->output);
    }
    EXPECT_EQ(seen.size() + 1, output_kinds().size()) << "every kind but the index is named here";
    for (const char* other : {"area.htm",
                              "area0.htm",
                              "area01.htm",
                              "area1234567890.htm",
                              "AREA1.HTM",
                              "all1.htm",
                              "all0.htm",
                              "alls.htm",
                              "area1-contents.html",
                              "search-0123456789ABCDEF.js",
                              "search-0123456789abcde.js",
                              "search.html",
                              "index.html",
                              "notes.txt",
                              ".travex",
                              "",
                              "area1.htm/x",
                              "area-1.htm",
                              "files",
                              "files/",
                              "files/.travex-1-2.tmp",
                              "files/a/b",
                              "utils"}) {
        EXPECT_EQ(output_of(other).kind, nullptr) << other;
    }
}

// The table is in the order of its enumeration, which is the commit's, and every kind a kind
// links comes before it, so that no file in place links down to one that is not there yet.
TEST(Outputs, EachKindIsPutInPlaceAfterWhatItLinks) {
    for (std::size_t i = 0; i < output_kinds().size(); ++i) {
        const OutputKind& kind = output_kinds()[i];
        EXPECT_EQ(commit_order(kind.output), i);
        for (const OutputKind& linked : output_kinds()) {
            if ((kind.links & bit(linked.output)) != 0) {
                EXPECT_LT(commit_order(linked.output), i) << kind.what << " links " << linked.what;
            }
        }
    }
    EXPECT_EQ(output_kinds().back().output, Output::index);
    EXPECT_NE(kind_of(Output::index).links & bit(Output::area_page), 0u);
    EXPECT_NE(kind_of(Output::area_feed).links & bit(Output::area_page), 0u);
    EXPECT_NE(kind_of(Output::search_page).links & bit(Output::search_piece), 0u);
}

}  // namespace
}  // namespace travex
