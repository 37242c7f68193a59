/*
 * Writes an area's classic HTML page piece by piece and warns of listed files that the download
 * directory lacks. One Page goes through all the calls: write_page_head opens its writer and so
 * comes first, then write_table_start, write_row for each entry, and write_page_tail. write_row
 * also counts the missing files in the Page, which warn_missing_files reads after the rows.
 * Templates found on disk take the place of the built-in head and closing tags.
 */
#include "page/page.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "page/html.h"
#include "page/templates.h"
#include "text/console.h"
#include "text/run_stop.h"

namespace travex {

namespace {

constexpr char kQuote = '"';
// The most missing names kept for the warning; files beyond it are still counted.
constexpr long kMissingNamed = 10;

}  // namespace

// Holds the number as `digits` times ten to the power `e`, with at most 7 digits: 12.5 is 125 with
// e = -1. The first character is the sign position, and a fraction has no zero before its point,
// so 0.5 gives a space and then .5.
Text number_text(float x) {
    Text text(x < 0 ? "-" : " ");
    const double magnitude = std::fabs(static_cast<double>(x));
    std::string digits = "0";
    int e = 0;
    if (magnitude != 0) {
        // Every float has a finite decimal expansion; printf gives it exactly.
        char exact[256];
        std::snprintf(exact, sizeof exact, "%.150e", magnitude);
        const std::string all(exact);
        const std::size_t mark = all.find('e');
        std::string mantissa = all.substr(0, 1) + all.substr(2, mark - 2);
        int power = std::atoi(all.c_str() + mark + 1);  // of the first digit
        digits = mantissa.substr(0, 7);
        // Rounds on the exact decimal digits, a half going away from zero. The carry runs left
        // through nines: 0.01 is held as 0.00999999977..., whose seven nines before a 7 become
        // 1000000 while the power rises from -3 to -2, which gives .01.
        if (mantissa[7] >= '5') {
            int k = 6;
            while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9') {
                digits[static_cast<std::size_t>(k)] = '0';
                --k;
            }
            if (k < 0) {
                digits = "1000000";
                ++power;
            } else {
                ++digits[static_cast<std::size_t>(k)];
            }
        }
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        e = power - static_cast<int>(digits.size()) + 1;
    }
    const int n = static_cast<int>(digits.size());
    // Plain form needs at most 7 digits before the point and 7 places after it: 1000000 (e = 6, n
    // = 1) stays plain, 10000000 (e = 7) gives 1E+07, and 0.01234567 (e = -8) gives 1.234567E-02.
    if (e >= -7 && e <= 7 && e + n <= 7) {
        if (e >= 0) {
            text += digits + std::string(static_cast<std::size_t>(e), '0');
        } else if (e + n >= 1) {
            text += digits.substr(0, static_cast<std::size_t>(e + n)) + "." +
                    digits.substr(static_cast<std::size_t>(e + n));
        } else {
            text += "." + std::string(static_cast<std::size_t>(-(e + n)), '0') + digits;
        }
        return text;
    }
    text += digits.substr(0, 1);
    if (n > 1) text += "." + digits.substr(1);
    const int exponent = e + n - 1;
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent >= 0 ? '+' : '-', std::abs(exponent));
    return text + tail;
}

void write_page_head(const Text& destination, float area_number, const std::vector<Text>& inputs,
                     Page& page) {
    const Text name = clean_text(destination);
    const bool head_template = file_exists(kHeadTemplate);
    std::vector<Text> read_by_the_run = inputs;
    if (head_template) read_by_the_run.emplace_back(kHeadTemplate);
    if (file_exists(kFootTemplate)) read_by_the_run.emplace_back(kFootTemplate);
    // The page must not be one of the run's own inputs or templates, so this check comes before
    // open_writer is given the name. Empty inputs are skipped.
    for (const Text& input : read_by_the_run) {
        if (!input.empty() && same_file(name, input)) {
            raise_error(kFileAlreadyOpen,
                        "the page " + name + " would replace " + input + ", which the run reads");
        }
    }
    page.writer = open_writer(kPageChannel, name);
    const TextWriter& out = page.writer;
    // The template replaces the whole built-in head, so the area number is not shown unless the
    // template has it.
    if (head_template) {
        copy_template(kHeadTemplate, out);
        return;
    }
    const Text n = clean_text(number_text(area_number));
    out.write_line("<html>");
    out.write_line("<head>");
    out.write_line(Text("<meta name=") + kQuote + "generator" + kQuote + " value=" + kQuote +
                   "TRAVEX from Zantro" + kQuote + ">");
    out.write_open("<title>Listing of area #");
    out.write_open(n);
    out.write_line("</title>");
    out.write_line("</head>");
    out.write_open("<body><h1>Listing of area #");
    out.write_open(n);
    out.write_line("</h1>");
}

void write_table_start(const Page& page) {
    page.writer.write_line("<table width=100%>");
}

// `slot` counts from 1, `table.names` from 0. The link follows the spelling stored in the
// directory, which matters on hosts that tell case apart, while the visible name is put in upper
// case.
void write_row(Page& page, const NameTable& table, long slot) {
    const Text& name = table.names[static_cast<std::size_t>(slot - 1)];
    // The row's texts are built in the page's own buffers, kept from row to row.
    std::string& target = page.scratch.target;
    std::string& cased = page.scratch.cased;
    std::string& line = page.scratch.line;
    target.assign(page.base);
    if (const std::string* stored = stored_name(page.stored, name)) {
        append_percent_encoded(target, *stored);
    } else {
        // Only A to Z change here; bytes above ASCII keep their values.
        cased.assign(name);
        for (char& c : cased) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        append_percent_encoded(target, cased);
        // The increment stands behind the `listed` test, so without a directory listing no file
        // counts as missing.
        if (page.stored.listed && ++page.missing <= kMissingNamed) {
            page.first_missing.push_back(name);
        }
    }
    line.assign("<tr><td valign=top width=25%><a href=");
    line += kQuote;
    append_attribute(line, target);
    line += kQuote;
    line += '>';
    // `cased` can be reused now, as `target` already holds the encoded link.
    cased.assign(name);
    for (char& c : cased) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    append_shown_text(line, cased, page.code_page);
    line += "</a></td>";
    page.writer.write_line(line);
    page.writer.write_open("<td><pre>");
    read_description(page.listing, table, slot, page.scratch.description);
    const Description& description = page.scratch.description;
    for (std::size_t i = 0; i < description.count; ++i) {
        line.clear();
        append_shown_text(line, description.lines[i], page.code_page);
        page.writer.write_line(line);
    }
    page.writer.write_line("</pre></td></tr>");
}

// The table's end and the credit line are written in either case; a foot template replaces only
// the closing tags.
void write_page_tail(const Page& page) {
    page.writer.write_line("</table><i>File listing generated by TRAVEX from Zantro.</i>");
    if (file_exists(kFootTemplate)) {
        copy_template(kFootTemplate, page.writer);
        return;
    }
    page.writer.write_line("<hr></body></html>");
}

void warn_missing_files(const Page& page) {
    if (page.missing == 0) return;
    Text message = std::to_string(page.missing) + (page.missing == 1 ? " file" : " files") +
                   " of the listing not in the download directory " + page.stored.dos_name + " (" +
                   page.stored.host_path + "), linked in lower case:";
    // With 12 files missing, this gives the count 12, the first ten names and then the dots.
    for (const Text& name : page.first_missing) message += " " + name;
    if (page.missing > kMissingNamed) message += " ...";
    warn(message);
}

}  // namespace travex
