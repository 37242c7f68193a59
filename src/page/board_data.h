// The board as data for programs: index.json beside the index, with every published area, and
// area<n>.json beside each area's page, with every file of it, as the pages show them. UTF-8,
// each with a "format" that names its kind and version.
#pragma once

#include <string>
#include <vector>

#include "page/board_frame.h"
#include "page/board_page.h"

namespace travex {

inline constexpr const char* kBoardJson = "index.json";

// The name of an area's data: "area<n>.json".
std::string area_json_of(long area);

// A time as RFC 3339 gives it, in UTC: "2023-11-14T22:13:20Z".
Text rfc3339_time(std::int64_t seconds);

// area<n>.json: the area of `summary`, whose page is `page`, and the files of `rows`.
void append_area_json(Text& out, const BoardSummary& summary, const std::string& page,
                      const std::vector<BoardRow>& rows);
// index.json: the board and its areas.
void append_board_json(Text& out, const BoardIndex& index);

}  // namespace travex
