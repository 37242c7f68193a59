/*
 * Writes the board's index as one table, between the head and foot templates or their built-in
 * forms, and commits it once the tail is written.
 */
#include "page/index_page.h"

#include <string>

#include "page/html.h"
#include "page/page.h"
#include "page/templates.h"
#include "text/page_writer.h"

namespace travex {

void write_index(const Text& name, const std::vector<IndexRow>& rows, int code_page,
                 const std::vector<DosName>& inputs) {
    const DosName dos = canonical_name(clean_text(name), NameOrigin::page);
    // Checked before the page is opened, so that a name that matches an input is refused before
    // anything is written.
    refuse_inputs(dos, inputs, "the index");
    const TextWriter out = open_page(kPageChannel, dos);
    if (file_exists(kIndexHeadTemplate)) {
        copy_template(kIndexHeadTemplate, out);
    } else {
        write_built_in_head(out, "File areas");
    }
    out.write_line("<table width=100%>");
    std::string line;
    for (const IndexRow& row : rows) {
        line = "<tr><td valign=top width=10%>" + std::to_string(row.number) +
               "</td><td valign=top><a href=\"";
        std::string target;
        // Percent-encoding leaves "&" as it is, so the target still needs the attribute escape
        // after it.
        append_percent_encoded(target, row.page);
        append_attribute(line, target);
        line += "\">";
        append_shown_text(line, row.name, code_page);
        line += "</a></td><td valign=top width=15%>" + std::to_string(row.files) +
                (row.files == 1 ? " file" : " files") + "</td></tr>";
        out.write_line(line);
    }
    write_tail(out, kIndexFootTemplate);
    commit_page(out);
}

}  // namespace travex
