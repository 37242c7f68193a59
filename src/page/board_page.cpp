/*
 * Builds the HTML of an area's page and of the board's index by appending to a buffer the caller
 * owns. An area page takes a fixed order of calls: summarize over the rows, append_area_head,
 * append_area_row for each row, append_area_tail. The same summary must go to all of them, since
 * its file count decides whether a table is opened and closed and its counter flag decides the
 * columns. append_index needs no such sequence: it adds up its own summary and writes the whole
 * page in one call.
 */
#include "page/board_page.h"

#include <algorithm>

#include "page/contents_page.h"
#include "page/feeds.h"
#include "page/html.h"
#include "page/screen_text.h"

namespace travex {

namespace {

std::string_view without_leading_blanks(std::string_view text) {
    const std::size_t first = find_nonblank(text);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

}  // namespace

// Strips according to the line's mark: a bar line "  | Text" loses its blanks, then one character
// for the bar, then the blanks after it, giving "Text". An indented line keeps its leading blanks,
// because they are its layout. A bar line must hold at least one nonblank, as substr(1) throws on
// an empty view.
std::string_view board_text(const DescriptionLine& line) {
    const std::string_view text = line.text();
    switch (line.mark) {
        case LineMark::bar:
            return without_leading_blanks(without_leading_blanks(text).substr(1));
        case LineMark::first:
        case LineMark::plus:
            return without_leading_blanks(text);
        case LineMark::indented:
            break;
    }
    return text;
}

// Fills only what the rows can tell; the title, links, code page and area number stay at their
// defaults for the caller to set before the head is written.
BoardSummary summarize(const std::vector<BoardRow>& rows, std::int64_t listing_modified,
                       std::int64_t fallback) {
    BoardSummary summary;
    summary.files = static_cast<long>(rows.size());
    // An unknown time is -1 and so loses to any real one: a listing at -1 with rows at 500 and -1
    // gives 500. Only when nothing is known does the result stay negative and the fallback apply.
    std::int64_t newest = listing_modified;
    for (const BoardRow& row : rows) {
        // Missing files and unknown sizes (-1) still count as files but add nothing to the total.
        if (!row.missing && row.bytes > 0) summary.bytes += row.bytes;
        newest = std::max(newest, row.modified);
        summary.counters = summary.counters || row.counter >= 0;
        summary.newest = std::max(summary.newest, row.date);
    }
    summary.updated = newest >= 0 ? newest : fallback;
    return summary;
}

void append_area_head(Text& out, const BoardSummary& summary, const Template& head) {
    const Text counts = files_text(summary.files) + ", " + size_text(summary.bytes);
    append_board_head(out, summary, counts, head);
    // No table is started here, so append_area_tail must not end one; both go by the same file
    // count.
    if (summary.files == 0) {
        put_line(out, "<p>This area has no files yet.</p>");
        return;
    }
    std::vector<Column> columns = {{"f", "File"}, {"t", "Date"}, {"n", "Size"}};
    // One row with a counter gives the whole table the column. append_area_row tests the same
    // flag, which keeps cells and headings in step.
    if (summary.counters) columns.push_back({"n", "Downloads"});
    columns.push_back({"", "Description"});
    Text caption = "Files of ";
    append_utf8_text(caption, summary.title, summary.code_page);
    append_table_start(out, caption, columns, "file", "files", "name or description");
}

// The same `ids` must serve all rows of the page in their order, or repeated names would not get
// their "-2" and "-3".
void append_area_row(Text& out, const BoardRow& row, const BoardSummary& summary, RowIds& ids) {
    // This comes first because it sets ids.id, which the note below uses to link to the archive's
    // heading of the same id.
    ids.append_row_start(out, row.name);
    Text note;
    if (row.contents != nullptr)
        append_contents_note(note, *row.contents, row.contents_page, ids.id);
    append_name_cell(out, row.name, row.href, row.missing, summary.code_page, note);
    append_date_cell(out, row.date);
    append_file_size_cell(out, row.bytes, row.missing, row.sha256);
    if (summary.counters) append_counter_cell(out, row.counter);
    // Width is measured in bytes after the markers are stripped, so a bar line counts only its
    // text; one line of 40 is enough to make the cell wide.
    bool wide = false;
    for (const DescriptionLine& line : row.lines)
        wide = wide || board_text(line).size() >= kWideLine;
    append_description_start(out, wide);
    if (!row.colours.empty()) {
        out += "<span class=\"screen\">";
        append_screen_text(out, row.colours, summary.code_page);
        out += "</span>";
    }
    // The coloured form replaces the plain lines, so this loop does nothing when colours were
    // written above.
    for (std::size_t i = 0; i < row.lines.size() && row.colours.empty(); ++i) {
        append_cell_line(out, board_text(row.lines[i]), i == 0, summary.code_page);
    }
    put_line(out, "</td></tr>");
}

void append_area_tail(Text& out, const BoardSummary& summary, const Template& foot) {
    append_board_end(out, summary, summary.files > 0, true, foot);
}

void append_index(Text& out, const BoardIndex& index, const Template& head, const Template& foot) {
    BoardSummary summary;
    summary.new_link = index.new_link;
    summary.all_link = index.all_link;
    summary.search = true;
    // The feed holds the new files, so it is announced only when there is a page of new files too.
    if (!index.new_link.empty()) summary.feed = kBoardFeed;
    summary.title = index.board_name.empty() ? Text("File areas") : index.board_name;
    summary.board_name = index.board_name;
    summary.updated = index.updated;
    summary.code_page = index.code_page;
    for (const IndexArea& area : index.areas) {
        summary.files += area.files;
        summary.bytes += area.bytes;
    }
    const std::size_t areas = index.areas.size();
    const Text counts = std::to_string(areas) + (areas == 1 ? " area, " : " areas, ") +
                        files_text(summary.files) + ", " + size_text(summary.bytes);
    append_board_head(out, summary, counts, head);
    append_table_start(
        out, "File areas",
        {{"n", "Area"}, {"a", "Name"}, {"n", "Files"}, {"n", "Size"}, {"t", "Newest file"}}, "area",
        "areas", "area name");
    for (const IndexArea& area : index.areas) {
        out += "<tr><td class=\"n\">" + std::to_string(area.number) +
               "</td><td class=\"a\"><a href=\"";
        // Two layers of escaping in this order: first for the URL, then for the attribute that
        // holds it.
        Text target;
        append_percent_encoded(target, area.page);
        append_attribute(out, target);
        out += "\">";
        append_utf8_text(out, area.name, index.code_page);
        out += "</a>";
        if (!area.stale.empty()) {
            out += " <small class=\"missing\">";
            append_utf8_text(out, area.stale, index.code_page);
            out += "</small>";
        }
        out += "</td><td class=\"n\">" + std::to_string(area.files) + "</td>";
        append_size_cell(out, area.bytes);
        append_date_cell(out, area.newest);
        put_line(out, "</tr>");
    }
    // Unlike an area page, the index starts its table even with no areas, so the table is ended
    // unconditionally.
    append_board_end(out, summary, true, true, foot);
}

}  // namespace travex
