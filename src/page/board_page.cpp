#include "page/board_page.h"

#include <algorithm>

#include "host/process.h"
#include "page/html.h"
#include "page/templates.h"

namespace travex {

namespace {

std::string_view without_leading_blanks(std::string_view text) {
    const std::size_t first = find_nonblank(text);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

}  // namespace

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

BoardRow board_row(StoredNames& stored, const Text& base, const Entry& entry) {
    BoardRow row;
    row.name = entry.name;
    row.bytes = entry.size;
    row.date = entry.date;
    row.counter = entry.counter;
    row.lines = entry.lines;
    if (const std::string* found = stored_name(stored, entry.name)) {
        row.href = base;
        append_percent_encoded(row.href, *found);
        if (host::FileFacts facts; stored_facts(stored, *found, facts)) {
            if (row.bytes < 0) row.bytes = static_cast<std::int64_t>(facts.size);
            if (row.date.year == 0) row.date = date_of_time(facts.modified);
            row.modified = facts.modified;
        }
    } else if (stored.listed) {
        row.missing = true;
    } else {
        std::string lower(entry.name);
        to_lower_ascii(lower);
        row.href = base;
        append_percent_encoded(row.href, lower);
    }
    return row;
}

BoardSummary summarize(const std::vector<BoardRow>& rows, std::int64_t listing_modified) {
    BoardSummary summary;
    summary.files = static_cast<long>(rows.size());
    std::int64_t newest = listing_modified;
    for (const BoardRow& row : rows) {
        if (!row.missing && row.bytes > 0) summary.bytes += row.bytes;
        newest = std::max(newest, row.modified);
        summary.counters = summary.counters || row.counter >= 0;
        summary.newest = std::max(summary.newest, row.date);
    }
    summary.updated = newest >= 0 ? newest : host::clock_seconds();
    return summary;
}

TextWriter write_board_head(const DosName& name, const BoardSummary& summary,
                            const std::vector<DosName>& inputs) {
    const Text counts = files_text(summary.files) + ", " + size_text(summary.bytes);
    const TextWriter out =
        open_board(name, summary, counts, kHeadTemplate, kFootTemplate, inputs, "the page");
    if (summary.files == 0) {
        out.write_line("<p>This area has no files yet.</p>");
        return out;
    }
    out.write_line("<table class=\"files\">");
    out.write_line(Text("<thead><tr><th>File</th><th>Date</th><th class=\"n\">Size</th>") +
                   (summary.counters ? "<th class=\"n\">Downloads</th>" : "") +
                   "<th>Description</th></tr></thead>");
    out.write_line("<tbody>");
    return out;
}

void write_board_row(const TextWriter& page, const BoardRow& row, const BoardSummary& summary) {
    Text line = "<tr>";
    append_name_cell(line, row.name, row.href, row.missing, summary.code_page);
    append_date_cell(line, row.date);
    append_file_size_cell(line, row.bytes, row.missing);
    if (summary.counters) append_counter_cell(line, row.counter);
    line += "<td class=\"d\">";
    for (std::size_t i = 0; i < row.lines.size(); ++i) {
        append_cell_line(page, line, board_text(row.lines[i]), i == 0, summary.code_page);
    }
    line += "</td></tr>";
    page.write_line(line);
}

void write_board_tail(const TextWriter& page, const BoardSummary& summary) {
    write_board_end(page, summary, summary.files > 0, true, kFootTemplate);
}

void write_board_index(const DosName& name, const std::vector<IndexArea>& areas,
                       std::int64_t updated, int code_page, const Text& new_link,
                       const Text& all_link, const std::vector<DosName>& inputs) {
    BoardSummary summary;
    summary.new_link = new_link;
    summary.all_link = all_link;
    summary.title = "File areas";
    summary.updated = updated;
    summary.code_page = code_page;
    for (const IndexArea& area : areas) {
        summary.files += area.files;
        summary.bytes += area.bytes;
    }
    const Text counts = std::to_string(areas.size()) +
                        (areas.size() == 1 ? " area, " : " areas, ") + files_text(summary.files) +
                        ", " + size_text(summary.bytes);
    const TextWriter out = open_board(name, summary, counts, kIndexHeadTemplate, kIndexFootTemplate,
                                      inputs, "the index");
    out.write_line("<table>");
    out.write_line(
        "<thead><tr><th class=\"n\">Area</th><th>Name</th><th class=\"n\">Files</th>"
        "<th class=\"n\">Size</th><th>Newest file</th></tr></thead>");
    out.write_line("<tbody>");
    Text line;
    for (const IndexArea& area : areas) {
        line = "<tr><td class=\"n\">" + std::to_string(area.number) + "</td><td><a href=\"";
        Text target;
        append_percent_encoded(target, area.page);
        append_attribute(line, target);
        line += "\">";
        append_utf8_text(line, area.name, code_page);
        line += "</a></td><td class=\"n\">" + std::to_string(area.files) + "</td>";
        append_size_cell(line, area.bytes);
        append_date_cell(line, area.newest);
        line += "</tr>";
        out.write_line(line);
    }
    write_board_end(out, summary, true, false, kIndexFootTemplate);
    commit_page(out);
}

}  // namespace travex
