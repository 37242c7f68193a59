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
constexpr long kMissingNamed = 10;

std::string shown(std::string_view text, int code_page) {
    std::string out;
    append_shown_text(out, text, code_page);
    return out;
}

}  // namespace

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
    for (const Text& input : read_by_the_run) {
        if (!input.empty() && same_file(name, input)) {
            raise_error(kFileAlreadyOpen,
                        "the page " + name + " would replace " + input + ", which the run reads");
        }
    }
    page.writer = open_writer(kPageChannel, name);
    const TextWriter& out = page.writer;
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

void write_row(Page& page, const NameTable& table, long slot) {
    const Text& name = table.names[static_cast<std::size_t>(slot - 1)];
    std::string target(page.base);
    if (const std::string* stored = stored_name(page.stored, name)) {
        append_percent_encoded(target, *stored);
    } else {
        append_percent_encoded(target, lower_ascii(name));
        if (page.stored.listed && ++page.missing <= kMissingNamed) {
            page.first_missing.push_back(name);
        }
    }
    std::string line = "<tr><td valign=top width=25%><a href=";
    line += kQuote;
    append_attribute(line, target);
    line += kQuote;
    line += '>';
    append_shown_text(line, upper_ascii(name), page.code_page);
    line += "</a></td>";
    page.writer.write_line(line);
    page.writer.write_open("<td><pre>");
    for (const Text& description : read_description(page.listing, table, slot)) {
        page.writer.write_line(shown(description, page.code_page));
    }
    page.writer.write_line("</pre></td></tr>");
}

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
    for (const Text& name : page.first_missing) message += " " + name;
    if (page.missing > kMissingNamed) message += " ...";
    warn(message);
}

}  // namespace travex
