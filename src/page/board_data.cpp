/*
 * Writes the board's data as JSON, one text for an area with its files and one for the index of
 * areas. Each is appended to the caller's text straight from the rows, with no tree in between, so
 * the order of the appends is the order of the members. Values that are not there become null. The
 * index points to each area's text by the name `area_json_of` gives.
 */
#include "page/board_data.h"

#include <cstdio>
#include <ctime>

#include "page/json_text.h"
#include "page/outputs.h"

namespace travex {

namespace {

constexpr const char* kAreaFormat = "travex-area/1";
constexpr const char* kBoardFormat = "travex-board/1";

void append_date_or_null(Text& out, const Date& date) {
    if (date.year == 0) {
        out += "null";
    } else {
        // The quotes are put on in this branch alone, so that a missing date is a bare null and
        // not a string.
        out += '"';
        append_date_text(out, date);
        out += '"';
    }
}

void append_number_or_null(Text& out, std::int64_t n) {
    // A count of 0 is a value and stays 0; only a negative one, such as the -1 of an entry without
    // a counter, means none.
    if (n < 0) {
        out += "null";
    } else {
        append_number(out, n);
    }
}

}  // namespace

std::string area_json_of(long area) {
    return output_name(Output::area_data, static_cast<std::uint64_t>(area));
}

Text rfc3339_time(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // The widths in the format are minimums: six numbers of up to 11 characters, 6 marks and the
    // closing NUL make 73 at most, so nothing is cut off.
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

void append_area_json(Text& out, const BoardSummary& summary, const std::string& page,
                      const std::vector<BoardRow>& rows) {
    out += "{\"format\": \"" + Text(kAreaFormat) +
           "\",\n \"area\": {\"number\": " + std::to_string(summary.number) + ", \"name\": ";
    append_json_string(out, summary.title, summary.code_page);
    out += ", \"page\": ";
    append_json_string(out, page, 0);
    out += ", \"updated\": \"" + rfc3339_time(summary.updated) + "\"},\n \"files\": [";
    for (const BoardRow& row : rows) {
        // The first row is known by its address, which works because the loop takes references; a
        // copy would not match, and the list would open with a comma.
        out += &row == &rows.front() ? "\n  {\"name\": " : ",\n  {\"name\": ";
        append_json_string(out, row.name, summary.code_page);
        out += ", \"url\": ";
        if (row.missing) {
            out += "null";
        } else {
            append_json_string(out, row.href, 0);
        }
        out += ", \"size\": ";
        // A missing file has no size, whatever `bytes` holds: the -1 becomes null, while its date,
        // counter and description are still written.
        append_number_or_null(out, row.missing ? -1 : row.bytes);
        out += ", \"date\": ";
        append_date_or_null(out, row.date);
        out += ", \"downloads\": ";
        append_number_or_null(out, row.counter);
        out += ", \"description\": [";
        for (const DescriptionLine& line : row.lines) {
            if (&line != &row.lines.front()) out += ", ";
            append_json_string(out, board_text(line), summary.code_page);
        }
        out += row.missing ? "], \"missing\": true, \"sha256\": "
                           : "], \"missing\": false, \"sha256\": ";
        if (row.sha256 == nullptr) {
            out += "null";
        } else {
            out += '"';
            append_digest_hex(out, *row.sha256);
            out += '"';
        }
        out += '}';
    }
    out += rows.empty() ? "]}\n" : "\n ]}\n";
}

void append_board_json(Text& out, const BoardIndex& index) {
    out += "{\"format\": \"" + Text(kBoardFormat) + "\",\n \"name\": ";
    if (index.board_name.empty()) {
        out += "null";
    } else {
        append_json_string(out, index.board_name, index.code_page);
    }
    out += ", \"updated\": \"" + rfc3339_time(index.updated) + "\",\n \"areas\": [";
    for (const IndexArea& area : index.areas) {
        out += &area == &index.areas.front() ? "\n  {\"number\": " : ",\n  {\"number\": ";
        out += std::to_string(area.number) + ", \"name\": ";
        append_json_string(out, area.name, index.code_page);
        out += ", \"page\": ";
        append_json_string(out, area.page, 0);
        out += ", \"data\": ";
        append_json_string(out, area_json_of(area.number), 0);
        out += ", \"files\": " + std::to_string(area.files) +
               ", \"bytes\": " + std::to_string(area.bytes) + ", \"newest\": ";
        append_date_or_null(out, area.newest);
        // An area counts as current exactly when its `stale` is empty.
        out += ", \"updated\": \"" + rfc3339_time(area.updated) +
               "\", \"current\": " + (area.stale.empty() ? "true" : "false") + "}";
    }
    // With no areas the list closes at once, as `[]`.
    out += index.areas.empty() ? "]}\n" : "\n ]}\n";
}

}  // namespace travex
