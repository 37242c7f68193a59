#include "page/list_pages.h"

#include <algorithm>
#include <ctime>

#include "page/html.h"

namespace travex {

namespace {

constexpr std::size_t kSplitAbove = 20000;
constexpr std::size_t kRowsPerPage = 5000;

std::int64_t day_number(const Date& date) {
    std::tm day{};
    day.tm_year = date.year - 1900;
    day.tm_mon = date.month - 1;
    day.tm_mday = date.day;
    return static_cast<std::int64_t>(timegm(&day)) / 86400;
}

// The cell of each area's number, linking its page: made once, for every row of the area.
std::vector<Text> area_cells(const std::vector<IndexArea>& areas) {
    std::vector<Text> cells;
    for (const IndexArea& area : areas) {
        Text target;
        append_percent_encoded(target, area.page);
        Text cell = "<td class=\"n\"><a href=\"";
        append_attribute(cell, target);
        cells.push_back(cell + "\">" + std::to_string(area.number) + "</a></td>");
    }
    return cells;
}

struct ListPage {
    Text title;
    Text heading;  // the table's head row
    Text before;   // between the head and the table: links between pages
    Text missing;  // the areas whose files are not in the list
};

// What a list says of the areas whose files it leaves out: those whose page is an earlier run's.
Text missing_areas(const ListSources& sources) {
    Text names;
    for (const IndexArea& area : sources.areas) {
        if (area.stale.empty()) continue;
        names += names.empty() ? "" : ", ";
        names += std::to_string(area.number) + " ";
        append_utf8_text(names, area.name, sources.code_page);
    }
    if (names.empty()) return names;
    return "<p class=\"missing\">Not in this list: the files of area " + names +
           ", which could not be read this time.</p>";
}

void append_list_head(Text& out, const ListPage& list, BoardSummary& summary,
                      const Template& head) {
    summary.title = list.title;
    const Text counts = files_text(summary.files) + ", " + size_text(summary.bytes);
    append_board_head(out, summary, counts, head);
    if (!list.before.empty()) put_line(out, list.before);
    if (!list.missing.empty()) put_line(out, list.missing);
    put_line(out, "<table class=\"files\">");
    put_line(out, list.heading);
    put_line(out, "<tbody>");
}

// The links between the all-files pages, the current one unlinked.
Text page_links(std::size_t pages, std::size_t current) {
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

ListedFile listed_file(const BoardRow& row, std::size_t area, long order) {
    ListedFile file;
    file.area = area;
    file.order = order;
    file.name = std::string(row.name);
    file.href = row.href;
    file.missing = row.missing;
    file.bytes = row.bytes;
    file.date = row.date;
    file.counter = row.counter;
    for (const DescriptionLine& line : row.lines) file.lines.emplace_back(board_text(line));
    return file;
}

std::string all_files_page(std::size_t number) {
    return number <= 1 ? std::string(kAllFilesPage) : "all" + std::to_string(number) + ".htm";
}

std::size_t all_files_pages(std::size_t files) {
    return files <= kSplitAbove ? 1 : (files + kRowsPerPage - 1) / kRowsPerPage;
}

void append_new_files(Text& out, const ListSources& sources, const Date& today, int days) {
    const std::vector<ListedFile>& files = sources.files;
    const int code_page = sources.code_page;
    const std::int64_t first_day = day_number(today) - days;
    std::vector<const ListedFile*> fresh;
    for (const ListedFile& file : files) {
        if (file.date.year != 0 && day_number(file.date) >= first_day) fresh.push_back(&file);
    }
    // Newest first, then by area and listing order, as the areas' own pages have them.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const ListedFile* a, const ListedFile* b) { return b->date < a->date; });
    BoardSummary summary;
    summary.code_page = code_page;
    summary.index_link = sources.index_link;
    summary.all_link = kAllFilesPage;
    summary.updated = day_number(today) * 86400;
    summary.files = static_cast<long>(fresh.size());
    for (const ListedFile* file : fresh) {
        if (!file->missing && file->bytes > 0) summary.bytes += file->bytes;
    }
    const ListPage list{"New files of the last " + std::to_string(days) + " days",
                        "<thead><tr><th>Date</th><th>File</th><th class=\"n\">Size</th><th "
                        "class=\"n\">Area</th><th>Description</th></tr></thead>",
                        {},
                        missing_areas(sources)};
    append_list_head(out, list, summary, sources.head);
    const std::vector<Text> area_cell = area_cells(sources.areas);
    for (const ListedFile* file : fresh) {
        out += "<tr>";
        append_date_cell(out, file->date);
        append_name_cell(out, file->name, file->href, file->missing, code_page);
        append_file_size_cell(out, file->bytes, file->missing);
        out += area_cell[file->area];
        out += "<td class=\"d\">";
        if (!file->lines.empty()) append_utf8_text(out, file->lines.front(), code_page);
        put_line(out, "</td></tr>");
    }
    append_board_end(out, summary, true, true, sources.foot);
}

void append_all_files(Text& out, const ListSources& sources, std::size_t page) {
    const std::vector<ListedFile>& files = sources.files;
    const int code_page = sources.code_page;
    const bool counters = std::any_of(files.begin(), files.end(),
                                      [](const ListedFile& file) { return file.counter >= 0; });
    const std::size_t pages = all_files_pages(files.size());
    const std::size_t per_page = pages == 1 ? files.size() : kRowsPerPage;
    const std::size_t first = (page - 1) * per_page;
    const std::size_t end = std::min(files.size(), first + per_page);
    BoardSummary summary;
    summary.code_page = code_page;
    summary.index_link = sources.index_link;
    summary.new_link = sources.new_link;
    summary.files = static_cast<long>(end - first);
    for (std::size_t i = first; i < end; ++i) {
        if (!files[i].missing && files[i].bytes > 0) summary.bytes += files[i].bytes;
    }
    for (const IndexArea& area : sources.areas) {
        summary.updated = std::max(summary.updated, area.updated);
    }
    const ListPage list{
        pages == 1 ? Text("All files")
                   : "All files, page " + std::to_string(page) + " of " + std::to_string(pages),
        Text("<thead><tr><th class=\"n\">Area</th><th>File</th><th>Date</th><th "
             "class=\"n\">Size</th>") +
            (counters ? "<th class=\"n\">Downloads</th>" : "") +
            "<th>Description</th></tr></thead>",
        page_links(pages, page), missing_areas(sources)};
    append_list_head(out, list, summary, sources.head);
    const std::vector<Text> area_cell = area_cells(sources.areas);
    for (std::size_t i = first; i < end; ++i) {
        const ListedFile& file = files[i];
        out += "<tr>";
        out += area_cell[file.area];
        append_name_cell(out, file.name, file.href, file.missing, code_page);
        append_date_cell(out, file.date);
        append_file_size_cell(out, file.bytes, file.missing);
        if (counters) append_counter_cell(out, file.counter);
        out += "<td class=\"d\">";
        for (std::size_t k = 0; k < file.lines.size(); ++k) {
            append_cell_line(out, file.lines[k], k == 0, code_page);
        }
        put_line(out, "</td></tr>");
    }
    append_board_end(out, summary, true, true, sources.foot);
}

}  // namespace travex
