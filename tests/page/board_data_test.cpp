// The board as data: area<n>.json and index.json, exactly as the README shows them, with every
// text JSON-escaped and in UTF-8, and null where the board knows nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/board_data.h"

namespace travex {
namespace {

// Both documents are compared whole, as one string each, so a changed key, key order, space or
// line break fails the test. The title made for the area is used again for the index.
TEST(BoardData, AnAreaAndTheBoardAsTheReadmeShowsThem) {
    BoardSummary summary;
    summary.title = "Caf\x82 \"tools\"";  // é in code page 437
    summary.number = 3;
    summary.updated = 1700000000;
    const std::string first = "PKZIP 2.04g </script>";
    const std::string second = "| the second line";
    // Each line is built from a pointer, a length and a mark. The second is marked as a bar line,
    // and its leading "| " is expected to be gone from the description.
    const DescriptionLine lines[] = {
        {first.data(), static_cast<std::uint32_t>(first.size()), LineMark::first},
        {second.data(), static_cast<std::uint32_t>(second.size()), LineMark::bar}};
    std::vector<BoardRow> rows(2);
    rows[0].name = "PKZ204G.EXE";
    rows[0].href = "/files/tools/PKZ204G.EXE";
    rows[0].bytes = 202574;
    rows[0].date = Date{1993, 2, 1};
    rows[0].counter = 41;
    rows[0].lines = lines;
    Digest digest;
    // Each byte prints as "aa", so the 64 digits expected below stand for 32 bytes. The row holds
    // only the address of the digest, which must therefore outlive it.
    digest.fill(0xAA);
    rows[0].sha256 = &digest;
    rows[1].name = "GONE.ZIP";
    // Only the name and this flag are set: url, size, date, downloads and sha256 must then be
    // null, while the description is an empty list.
    rows[1].missing = true;
    Text area;
    append_area_json(area, summary, "area3.htm", rows);
    EXPECT_EQ(area,
              "{\"format\": \"travex-area/1\",\n"
              " \"area\": {\"number\": 3, \"name\": \"Caf\xc3\xa9 \\\"tools\\\"\", "
              "\"page\": \"area3.htm\", \"updated\": \"2023-11-14T22:13:20Z\"},\n"
              " \"files\": [\n"
              "  {\"name\": \"PKZ204G.EXE\", \"url\": \"/files/tools/PKZ204G.EXE\", \"size\": "
              "202574, \"date\": \"1993-02-01\", \"downloads\": 41, \"description\": [\"PKZIP "
              "2.04g \\u003c/script\\u003e\", \"the second line\"], \"missing\": false, "
              "\"sha256\": \"" +
                  std::string(64, 'a') +
                  "\"},\n"
                  "  {\"name\": \"GONE.ZIP\", \"url\": null, \"size\": null, \"date\": null, "
                  "\"downloads\": null, \"description\": [], \"missing\": true, \"sha256\": "
                  "null}\n"
                  " ]}\n");

    std::vector<IndexArea> areas(1);
    areas[0].number = 3;
    areas[0].name = summary.title;
    areas[0].page = "area3.htm";
    areas[0].files = 2;
    areas[0].bytes = 202574;
    areas[0].newest = Date{1993, 2, 1};
    areas[0].updated = 1700000000;
    // The text itself is not written to the index; it shows only as "current": false.
    areas[0].stale = "not updated since ...";
    // The board's time is 60 seconds after the area's, so 22:14:20 and 22:13:20 cannot be mistaken
    // for each other in the output.
    const BoardIndex index{areas, 1700000060, 437, "", "", ""};
    Text board;
    append_board_json(board, index);
    EXPECT_EQ(board,
              "{\"format\": \"travex-board/1\",\n"
              " \"name\": null, \"updated\": \"2023-11-14T22:14:20Z\",\n"
              " \"areas\": [\n"
              "  {\"number\": 3, \"name\": \"Caf\xc3\xa9 \\\"tools\\\"\", \"page\": "
              "\"area3.htm\", \"data\": \"area3.json\", \"files\": 2, \"bytes\": 202574, "
              "\"newest\": \"1993-02-01\", \"updated\": \"2023-11-14T22:13:20Z\", \"current\": "
              "false}\n"
              " ]}\n");
}

}  // namespace
}  // namespace travex
