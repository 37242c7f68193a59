#include "page/list_pages.h"

#include <algorithm>
#include <ctime>

#include "page/html.h"
#include "page/templates.h"
#include "text/page_writer.h"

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
};

TextWriter open_list(const Text& directory, const std::string& leaf, const ListPage& list,
                     BoardSummary& summary, const std::vector<DosName>& inputs) {
    summary.title = list.title;
    const Text counts = files_text(summary.files) + ", " + size_text(summary.bytes);
    const TextWriter out = open_board(made_name(directory, leaf), summary, counts, kHeadTemplate,
                                      kFootTemplate, inputs, "the page");
    if (!list.before.empty()) out.write_line(list.before);
    out.write_line("<table class=\"files\">");
    out.write_line(list.heading);
    out.write_line("<tbody>");
    return out;
}

void close_list(const TextWriter& out, const BoardSummary& summary) {
    write_board_end(out, summary, true, true, kFootTemplate);
    commit_page(out);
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

void write_new_files(const Text& directory, const std::vector<IndexArea>& areas,
                     const std::vector<ListedFile>& files, const Date& today, int days,
                     int code_page, const Text& index_link, const std::vector<DosName>& inputs) {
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
    summary.index_link = index_link;
    summary.all_link = kAllFilesPage;
    summary.updated = day_number(today) * 86400;
    summary.files = static_cast<long>(fresh.size());
    for (const ListedFile* file : fresh) {
        if (!file->missing && file->bytes > 0) summary.bytes += file->bytes;
    }
    const ListPage list{"New files of the last " + std::to_string(days) + " days",
                        "<thead><tr><th>Date</th><th>File</th><th class=\"n\">Size</th><th "
                        "class=\"n\">Area</th><th>Description</th></tr></thead>",
                        {}};
    const TextWriter out = open_list(directory, kNewFilesPage, list, summary, inputs);
    const std::vector<Text> area_cell = area_cells(areas);
    Text line;
    for (const ListedFile* file : fresh) {
        line = "<tr>";
        append_date_cell(line, file->date);
        append_name_cell(line, file->name, file->href, file->missing, code_page);
        append_file_size_cell(line, file->bytes, file->missing);
        line += area_cell[file->area];
        line += "<td class=\"d\">";
        if (!file->lines.empty()) append_utf8_text(line, file->lines.front(), code_page);
        line += "</td></tr>";
        out.write_line(line);
    }
    close_list(out, summary);
}

void write_all_files(const Text& directory, const std::vector<IndexArea>& areas,
                     const std::vector<ListedFile>& files, int code_page, const Text& index_link,
                     const Text& new_link, const std::vector<DosName>& inputs) {
    const bool counters = std::any_of(files.begin(), files.end(),
                                      [](const ListedFile& file) { return file.counter >= 0; });
    const std::size_t pages = all_files_pages(files.size());
    const std::size_t per_page = pages == 1 ? files.size() : kRowsPerPage;
    const std::vector<Text> area_cell = area_cells(areas);
    Text line;
    for (std::size_t page = 1; page <= pages; ++page) {
        const std::size_t first = (page - 1) * per_page;
        const std::size_t end = std::min(files.size(), first + per_page);
        BoardSummary summary;
        summary.code_page = code_page;
        summary.index_link = index_link;
        summary.new_link = new_link;
        summary.files = static_cast<long>(end - first);
        for (std::size_t i = first; i < end; ++i) {
            if (!files[i].missing && files[i].bytes > 0) summary.bytes += files[i].bytes;
        }
        for (const IndexArea& area : areas)
            summary.updated = std::max(summary.updated, area.updated);
        const ListPage list{
            pages == 1 ? Text("All files")
                       : "All files, page " + std::to_string(page) + " of " + std::to_string(pages),
            Text("<thead><tr><th class=\"n\">Area</th><th>File</th><th>Date</th><th "
                 "class=\"n\">Size</th>") +
                (counters ? "<th class=\"n\">Downloads</th>" : "") +
                "<th>Description</th></tr></thead>",
            page_links(pages, page)};
        const TextWriter out = open_list(directory, all_files_page(page), list, summary, inputs);
        for (std::size_t i = first; i < end; ++i) {
            const ListedFile& file = files[i];
            line = "<tr>" + area_cell[file.area];
            append_name_cell(line, file.name, file.href, file.missing, code_page);
            append_date_cell(line, file.date);
            append_file_size_cell(line, file.bytes, file.missing);
            if (counters) append_counter_cell(line, file.counter);
            line += "<td class=\"d\">";
            for (std::size_t k = 0; k < file.lines.size(); ++k) {
                append_cell_line(out, line, file.lines[k], k == 0, code_page);
            }
            line += "</td></tr>";
            out.write_line(line);
        }
        close_list(out, summary);
    }
    for (std::size_t page = pages + 1; remove_page(made_name(directory, all_files_page(page)));
         ++page) {
    }
}

void remove_new_files(const Text& directory) {
    remove_page(made_name(directory, kNewFilesPage));
}

}  // namespace travex
