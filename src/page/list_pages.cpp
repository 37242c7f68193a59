/*
 * Keeps the files of all areas as compact rows and writes the board-wide lists from them.
 * ListedFiles::add packs a row's texts into shared blocks, and the page writers get them back
 * through its accessors. Both writers take the same course: sum up the rows to show in a
 * BoardSummary, write the head, then the rows, then the end. The summary comes first because the
 * head already states the count and size. A row names its area by its place in `sources.areas`, so
 * the order of the areas must not change once rows are added.
 */
#include "page/list_pages.h"

#include <algorithm>

#include "page/feeds.h"
#include "page/html.h"
#include "page/outputs.h"

namespace travex {

namespace {

// The usual room of a block, 1 MiB; a row that needs more gets a block of its own size.
constexpr std::size_t kTextBlock = 1 << 20;

// Days from 1970-01-01 to a date of the Gregorian calendar, counted in years that begin in
// March, so that a leap day ends its year.
std::int64_t day_number(const Date& date) {
    // January and February count as the last months of the year before.
    const std::int64_t year = date.year - (date.month <= 2);
    // Division cuts toward zero, so years below 0 are moved down by 399 first to round to the era
    // they lie in.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t of_era = year - era * 400;
    // March is month 0 and February month 11. The fraction gives the days before the month: for
    // April, month 1, (153 + 2) / 5 = 31, the length of March.
    const std::int64_t of_year =
        (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    // An era is 400 years or 146097 days. 1970-01-01 falls in year 1969, so era 4, year 369 of it,
    // day 306: 584388 + 134685 + 92 - 3 + 306 = 719468, and the constant brings that to 0.
    return era * 146097 + of_era * 365 + of_era / 4 - of_era / 100 + of_year - 719468;
}

// The cell of each area's name, linking its page: made once, for every row of the area.
std::vector<Text> area_cells(const std::vector<IndexArea>& areas, int code_page) {
    // One cell per area in the order of `areas`, so that a row's `area` picks its cell directly.
    std::vector<Text> cells;
    for (const IndexArea& area : areas) {
        Text target;
        append_percent_encoded(target, area.page);
        Text cell = "<td class=\"a\"><a href=\"";
        // Percent-encoding lets "&" through, so the target must still be escaped as an attribute
        // value.
        append_attribute(cell, target);
        cell += "\">";
        append_utf8_text(cell, area.name, code_page);
        cells.push_back(cell + "</a></td>");
    }
    return cells;
}

struct ListPage {
    Text title;
    std::vector<Column> columns;
    Text before;   // between the head and the table: links between pages
    Text missing;  // the areas whose files are not in the list
};

// What a list says of the areas whose files it leaves out: those whose page is an earlier run's.
Text missing_areas(const ListSources& sources) {
    // The names come back escaped already and go into the paragraph as they are; escaping them
    // again would show the entities.
    const Text names = failed_areas(sources);
    if (names.empty()) return names;
    return "<p class=\"missing\">Not in this list: the files of area " + names +
           ", which could not be read this time.</p>";
}

// Fills in the title and the search flag of the caller's summary, which the caller hands on to
// append_board_end. The files and bytes must be summed before the call.
void append_list_head(Text& out, const ListPage& list, BoardSummary& summary,
                      const Template& head) {
    summary.title = list.title;
    summary.search = true;
    const Text counts = files_text(summary.files) + ", " + size_text(summary.bytes);
    append_board_head(out, summary, counts, head);
    if (!list.before.empty()) put_line(out, list.before);
    if (!list.missing.empty()) put_line(out, list.missing);
    // Both callers then write a paragraph in place of rows and pass false for the two flags of
    // append_board_end.
    if (summary.files == 0) return;  // a list with no row has no table
    append_table_start(out, list.title, list.columns, "file", "files", "name, description or area");
}

// The links between the all-files pages, the current one unlinked.
Text page_links(std::size_t pages, std::size_t current) {
    // A list of one page gets no links. On page 2 of 3 the numbers 1 and 3 are links and 2 is
    // plain text.
    if (pages < 2) return Text();
    Text links = "<nav>Pages:";
    for (std::size_t n = 1; n <= pages; ++n) {
        links += n == current
                     ? " " + std::to_string(n)
                     : " <a href=\"" + all_files_page(n) + "\">" + std::to_string(n) + "</a>";
    }
    return links + "</nav>";
}

}  // namespace

std::int64_t updated_of(const ListSources& sources, const std::vector<bool>& shown) {
    // Below every real time, so that an area whose time is 0 still counts as found and the
    // fallback serves only when nothing was.
    std::int64_t updated = -1;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i]) updated = std::max(updated, sources.areas[i].updated);
    }
    return updated >= 0 ? updated : sources.fallback;
}

Text failed_areas(const ListSources& sources) {
    Text names;
    for (const IndexArea& area : sources.areas) {
        // An area counts as failed when its `stale` is filled.
        if (area.stale.empty()) continue;
        names += names.empty() ? "" : ", ";
        names += std::to_string(area.number) + " ";
        append_utf8_text(names, area.name, sources.code_page);
    }
    return names;
}

// Appends name, link, lines and search words in the order in which the accessors cut them out
// again by their sizes; the two must change together. The row keeps a block number and an offset,
// not a pointer, so it stays good when `blocks` grows.
void ListedFiles::add(const BoardRow& row, std::uint32_t area) {
    // The size and date words take a few bytes; a line that spaces them over more than
    // a byte can count has them left out of the search.
    const std::string_view said = row.said.size() <= 255 ? row.said : std::string_view();
    std::size_t size = row.name.size() + row.href.size();
    // One more for the line feed that ends each line.
    for (const DescriptionLine& line : row.lines) size += board_text(line).size() + 1;
    // Taken before `said` is counted in, so that it covers the lines alone: a name of 8, a link of
    // 14 and lines of 10 and 5 bytes make 39, less 22 leaves 17.
    const std::size_t lines_size = size - row.name.size() - row.href.size();
    size += said.size();
    // A block is filled only within the room it reserved, so its text is not moved by an append. A
    // row never spans two blocks: when it does not fit, the rest of the block stays unused.
    if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < size) {
        blocks.emplace_back().reserve(std::max(kTextBlock, size));
    }
    std::string& text = blocks.back();
    Row kept;
    kept.block = static_cast<std::uint32_t>(blocks.size() - 1);
    kept.at = static_cast<std::uint32_t>(text.size());
    kept.area = area;
    kept.name_size = static_cast<std::uint16_t>(row.name.size());
    kept.href_size = static_cast<std::uint32_t>(row.href.size());
    kept.lines_size = static_cast<std::uint32_t>(lines_size);
    kept.said_size = static_cast<std::uint8_t>(said.size());
    text.append(row.name);
    text.append(row.href);
    for (const DescriptionLine& line : row.lines) {
        text.append(board_text(line));
        text.push_back('\n');
    }
    text.append(said);
    kept.missing = row.missing;
    kept.counter = row.counter;
    kept.bytes = row.bytes;
    kept.date = row.date;
    rows.push_back(kept);
}

void ListedFiles::truncate(std::size_t size) {
    if (size >= rows.size()) return;
    // Rows are added in order, so where this one begins the kept text ends, and later blocks hold
    // only rows that go. It is a reference into `rows`, which is therefore cut last.
    const Row& first = rows[size];
    blocks.resize(first.block + 1);
    blocks.back().resize(first.at);
    rows.resize(size);
}

std::string all_files_page(std::size_t number) {
    return output_name(Output::all_files, number);
}

// With `today` the 10th and `days` 7, the dates from the 3rd to the 11th are new. Year 0 stands
// for no date and is never new.
bool is_new_file(const Date& date, const Date& today, int days) {
    return date.year != 0 && day_number(date) >= day_number(today) - days &&
           !dated_after_tomorrow(date, today);
}

// Compares day numbers, so month and year ends need no care. Tomorrow itself is not after
// tomorrow.
bool dated_after_tomorrow(const Date& date, const Date& today) {
    return date.year != 0 && day_number(date) > day_number(today) + 1;
}

void append_new_files(Text& out, const ListSources& sources, const Date& today, int days) {
    const ListedFiles& files = sources.files;
    const int code_page = sources.code_page;
    // Pointers into the deque, which does not change while the page is written; sorting them
    // leaves the area order of the rows alone.
    std::vector<const ListedFiles::Row*> fresh;
    for (const ListedFiles::Row& file : files.rows) {
        if (is_new_file(file.date, today, days)) fresh.push_back(&file);
    }
    // Newest first, then by area and listing order, as the areas' own pages have them.
    std::stable_sort(
        fresh.begin(), fresh.end(),
        [](const ListedFiles::Row* a, const ListedFiles::Row* b) { return b->date < a->date; });
    BoardSummary summary;
    summary.code_page = code_page;
    summary.board_name = sources.board_name;
    summary.index_link = sources.index_link;
    summary.all_link = kAllFilesPage;
    summary.feed = kBoardFeed;
    summary.own_feed = kBoardFeed;
    summary.files = static_cast<long>(fresh.size());
    // One flag per area, so that the page takes its time just from areas with a row on it.
    std::vector<bool> shown(sources.areas.size());
    for (const ListedFiles::Row* file : fresh) {
        // A missing file or one with no known size, -1, adds nothing to the total.
        if (!file->missing && file->bytes > 0) summary.bytes += file->bytes;
        shown[file->area] = true;
    }
    summary.updated = updated_of(sources, shown);
    const ListPage list{
        "New files of the last " + std::to_string(days) + " days",
        {{"t", "Date"}, {"f", "File"}, {"n", "Size"}, {"a", "Area"}, {"", "Description"}},
        {},
        missing_areas(sources)};
    append_list_head(out, list, summary, sources.head);
    if (fresh.empty()) {
        put_line(out, "<p>No file is new in the last " + std::to_string(days) + " days.</p>");
        return append_board_end(out, summary, false, false, sources.foot);
    }
    // The cells below must be written in the order of the columns above: date, file, size, area,
    // description.
    const std::vector<Text> area_cell = area_cells(sources.areas, code_page);
    RowIds ids;
    for (const ListedFiles::Row* file : fresh) {
        ids.append_row_start(out, files.name(*file));
        append_date_cell(out, file->date);
        append_name_cell(out, files.name(*file), files.href(*file), file->missing, code_page);
        append_file_size_cell(out, file->bytes, file->missing);
        out += area_cell[file->area];
        const std::string_view lines = files.lines(*file);
        // Only the first line is shown here. For a file without a description find gives npos, and
        // substr then yields the empty text.
        const std::string_view first_line = lines.substr(0, lines.find('\n'));
        append_description_start(out, first_line.size() >= kWideLine);
        append_utf8_text(out, first_line, code_page);
        put_line(out, "</td></tr>");
    }
    append_board_end(out, summary, true, true, sources.foot);
}

// `page` counts from 1 and must not exceed the number of cuts. Totals, time and rows cover this
// page's cut alone, while the areas named as missing are those of the whole board.
void append_all_files(Text& out, const ListSources& sources, const std::vector<PageCut>& cuts,
                      std::size_t page) {
    const std::deque<ListedFiles::Row>& files = sources.files.rows;
    const int code_page = sources.code_page;
    // Asked of all files, not just this page's, so that each page of the list has the same
    // columns.
    const bool counters = std::any_of(
        files.begin(), files.end(), [](const ListedFiles::Row& file) { return file.counter >= 0; });
    const std::size_t pages = cuts.size();
    // `end` is one past the last row; equal ends make a page without a table.
    const auto [first, end] = cuts[page - 1];
    BoardSummary summary;
    summary.code_page = code_page;
    summary.board_name = sources.board_name;
    summary.index_link = sources.index_link;
    summary.new_link = sources.new_link;
    // The feed is named only when there is a page of new files.
    if (!sources.new_link.empty()) summary.feed = kBoardFeed;
    summary.files = static_cast<long>(end - first);
    std::vector<bool> shown(sources.areas.size());
    for (std::size_t i = first; i < end; ++i) {
        if (!files[i].missing && files[i].bytes > 0) summary.bytes += files[i].bytes;
        shown[files[i].area] = true;
    }
    summary.updated = updated_of(sources, shown);
    std::vector<Column> columns = {{"a", "Area"}, {"f", "File"}, {"t", "Date"}, {"n", "Size"}};
    // The cell for this column is written under the same condition below; one without the other
    // would shift the description.
    if (counters) columns.push_back({"n", "Downloads"});
    columns.push_back({"", "Description"});
    const ListPage list{
        pages == 1 ? Text("All files")
                   : "All files, page " + std::to_string(page) + " of " + std::to_string(pages),
        columns, page_links(pages, page), missing_areas(sources)};
    append_list_head(out, list, summary, sources.head);
    const std::vector<Text> area_cell = area_cells(sources.areas, code_page);
    RowIds ids;
    for (std::size_t i = first; i < end; ++i) {
        const ListedFiles::Row& file = files[i];
        ids.append_row_start(out, sources.files.name(file));
        out += area_cell[file.area];
        append_name_cell(out, sources.files.name(file), sources.files.href(file), file.missing,
                         code_page);
        append_date_cell(out, file.date);
        append_file_size_cell(out, file.bytes, file.missing);
        if (counters) append_counter_cell(out, file.counter);
        std::string_view lines = sources.files.lines(file);
        // The start of the cell depends on whether any line is wide, so all lines are measured
        // before the first is written. The `end` of this loop is a line's and hides the page's.
        bool wide = false;
        for (std::size_t at = 0, end = 0; at < lines.size(); at = end + 1) {
            end = std::min(lines.find('\n', at), lines.size());
            wide = wide || end - at >= kWideLine;
        }
        append_description_start(out, wide);
        for (bool first_line = true; !lines.empty(); first_line = false) {
            const std::size_t end_of_line = lines.find('\n');
            append_cell_line(out, lines.substr(0, end_of_line), first_line, code_page);
            // Each stored line ends with a line feed, so there is always one to step over.
            lines.remove_prefix(end_of_line + 1);
        }
        put_line(out, "</td></tr>");
    }
    if (first == end) put_line(out, "<p>No area has files yet.</p>");
    append_board_end(out, summary, first != end, first != end, sources.foot);
}

}  // namespace travex
