/*
 * Writes an area's contents page, one section for each archive, and the short note with which a
 * row on the area page links to its section. The link works because both sides use the same row
 * id: append_contents_note puts it after the '#', and append_archive gives it to the heading.
 * contents_count_text words the count for the note and for the heading of an archive read in full,
 * so the two agree. Everything is appended to the caller's buffer in page order.
 */
#include "page/contents_page.h"

#include <cstdio>

#include "archive/contents_store.h"
#include "page/code_page.h"
#include "page/html.h"
#include "page/outputs.h"
#include "page/screen_text.h"

namespace travex {

namespace {

// "1994-03-12 14:05:09", or "" for none.
std::string member_time_text(const MemberTime& time) {
    if (time.year == 0) return {};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

// A negative size means not known and shows as a dash, which keeps it apart from a real size of 0.
void append_size_or_dash(Text& out, std::int64_t bytes) {
    out += "<td class=\"n\">";
    out += bytes < 0 ? std::string("\u2014") : size_text(bytes);
    out += "</td>";
}

// Writes five cells whatever the member is, to match the five headings in append_archive. A
// directory gets two empty size cells instead of dashes, since it has no size to be unknown.
void append_member(Text& out, const Member& member, int code_page) {
    out += "<tr><td class=\"m\">";
    append_member_name(out, member.name, member.utf8, code_page);
    if (member.directory) out += " <span class=\"c\">(directory)</span>";
    if (member.encrypted) out += " <span class=\"c\">(encrypted)</span>";
    out += "</td><td class=\"tm\">" + member_time_text(member.time) + "</td>";
    if (member.directory) {
        out += "<td class=\"n\"></td><td class=\"n\"></td>";
    } else {
        append_size_or_dash(out, member.size);
        append_size_or_dash(out, member.packed);
    }
    out += "<td class=\"k\">";
    append_attribute(out, member.method);
    put_line(out, "</td></tr>");
}

// Each way out of this function must close the section it opens: after the summary line for an
// unreadable archive, after the description for one without members, and after the table
// otherwise.
void append_archive(Text& out, const ArchiveShown& shown, int code_page) {
    const BoardRow& row = *shown.row;
    const Contents& contents = *shown.contents;
    const MemberList list = members_of(contents);
    const std::vector<Member>& members = list.get();
    out += "<section aria-labelledby=\"";
    append_attribute(out, shown.id);
    out += "\"><h2 id=\"";
    append_attribute(out, shown.id);
    out += "\">";
    append_utf8_text(out, row.name, code_page);
    put_line(out, "</h2>");
    out += "<p>";
    out += kind_name(contents.kind);
    // An unknown size (-1) is shown as 0 here, not as a dash as in the member table.
    out += ", " + size_text(row.bytes < 0 ? 0 : row.bytes);
    if (row.date.year != 0) out += ", " + date_text(row.date);
    if (contents.unreadable) {
        put_line(out, ". Contents unreadable.</p></section>");
        return;
    }
    // With 500 members at hand, no total and a count of 900, the text is "500 of at least 900
    // files shown"; with a total of 1200 it is "500 of 1200 files shown". No sum of sizes is
    // given, as it would cover only part of the archive.
    if (contents.cut) {
        // What was not read is not counted as if it were the whole.
        out += ": contents cut: " + std::to_string(members.size()) + " of " +
               (contents.total > 0 ? std::to_string(contents.total)
                                   : "at least " + std::to_string(contents.count)) +
               " files shown";
    } else {
        std::int64_t total = 0;
        // Members of unknown size are negative and must not lower the sum, so they count as 0.
        for (const Member& member : members) total += member.size > 0 ? member.size : 0;
        out += ": " + contents_count_text(contents) + ", " + size_text(total) + " in all";
    }
    put_line(out, ".</p>");
    // The coloured form of the description wins over the plain one, and only one of them is
    // written.
    if (contents.has_description && !contents.colours.empty()) {
        out += "<pre class=\"diz\"><span class=\"screen\">";
        append_screen_text(out, contents.colours, code_page);
        put_line(out, "</span></pre>");
    } else if (contents.has_description) {
        out += "<pre class=\"diz\">";
        append_utf8_text(out, contents.description, code_page);
        put_line(out, "</pre>");
    }
    if (members.empty()) {
        put_line(out, "</section>");
        return;
    }
    out += "<table class=\"files members\"><caption>Members of ";
    append_utf8_text(out, row.name, code_page);
    put_line(out, "</caption>");
    put_line(out,
             "<thead><tr><th scope=\"col\" class=\"m\">Name</th><th scope=\"col\" "
             "class=\"tm\">Date and time</th><th scope=\"col\" class=\"n\">Size</th><th "
             "scope=\"col\" class=\"n\">Packed</th><th scope=\"col\" "
             "class=\"k\">Method</th></tr></thead>");
    // Splits the members into table bodies of kRowsPerBody: 250 members give bodies of 100, 100
    // and 50. The std::min stops the last body at the end of the list.
    for (std::size_t at = 0; at < members.size(); at += kRowsPerBody) {
        put_line(out, "<tbody>");
        for (std::size_t i = at; i < std::min(at + kRowsPerBody, members.size()); ++i) {
            append_member(out, members[i], code_page);
        }
        put_line(out, "</tbody>");
    }
    put_line(out, "</table></section>");
}

}  // namespace

std::string contents_page_of(long area) {
    return output_name(Output::area_contents, static_cast<std::uint64_t>(area));
}

// Works byte by byte. With `utf8` set, bytes from 0x80 up are copied unchanged, so a multibyte
// character comes through whole, and the caller answers for the name being valid UTF-8. Without
// it, each such byte is one character of the code page.
void append_member_name(Text& out, std::string_view name, bool utf8, int code_page) {
    const auto& characters = characters_of(code_page);
    for (const char byte : name) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x20) {
            // The control pictures follow the order of the control codes, so a tab (0x09) becomes
            // U+2409.
            append_utf8(out, 0x2400 + b);
        } else if (b == 0x7F) {
            // DEL needs its own case: its picture is U+2421, not 0x2400 plus the byte.
            append_utf8(out, 0x2421);
        } else if (b >= 0x80) {
            if (utf8) {
                out += byte;
            } else {
                // The table starts at byte 128, hence the subtraction: 0x80 reads entry 0 and 0xFF
                // entry 127.
                append_utf8(out, characters[b - 0x80]);
            }
        } else if (b == '&' || b == '<' || b == '>' || b == '"') {
            append_attribute(out, std::string_view(&byte, 1));
        } else {
            out += byte;
        }
    }
}

// A cut archive gives its total when that is known (above 0), else the count reached as a lower
// bound. Folders are left out then, as they are mentioned only for an archive read in full.
Text contents_count_text(const Contents& contents) {
    if (contents.cut) {
        return contents.total > 0 ? files_text(static_cast<long>(contents.total))
                                  : "at least " + files_text(static_cast<long>(contents.count));
    }
    Text text = files_text(static_cast<long>(contents.files));
    if (contents.folders > 0) {
        text += ", " + std::to_string(contents.folders) +
                (contents.folders == 1 ? " folder" : " folders");
    }
    return text;
}

// An unreadable archive gets plain text without a link. Otherwise `id` must be the id of the row
// on the area page, which append_area_row has just set.
void append_contents_note(Text& out, const Contents& contents, std::string_view page,
                          std::string_view id) {
    if (contents.unreadable) {
        out += "<br><span class=\"c\">contents unreadable</span>";
        return;
    }
    out += "<br><a class=\"c\" href=\"";
    append_percent_encoded(out, page);
    // The '#' is written outside the percent-encoding so that it still separates page and
    // fragment.
    out += '#';
    append_attribute(out, id);
    out += "\">contents, " + contents_count_text(contents) + "</a>";
}

void append_contents_page(Text& out, const BoardSummary& summary, std::string_view area_page,
                          std::span<const ArchiveShown> archives, const Template& head,
                          const Template& foot) {
    const Text counts =
        std::to_string(archives.size()) + (archives.size() == 1 ? " archive" : " archives");
    append_board_head(out, summary, counts, head);
    out += "<p><a href=\"";
    append_percent_encoded(out, area_page);
    put_line(out, "\">The area's files</a></p>");
    for (const ArchiveShown& shown : archives) append_archive(out, shown, summary.code_page);
    // No table is open at this point, since each section closes its own, so the end is asked for
    // neither a table nor its script.
    append_board_end(out, summary, false, false, foot);
}

}  // namespace travex
