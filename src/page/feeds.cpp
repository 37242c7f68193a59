/*
 * Builds the Atom feeds of new files and the head links that announce them. feed_files runs once
 * and picks the new rows of all areas, newest first; append_feed then takes that one list for the
 * board's feed and for each area's, filtering by area and stopping at kFeedEntries. Nothing is
 * copied from the rows but their page ids, so the sources must outlive the list. Ids are made from
 * stable facts about a board, area or file, which is what lets them stay the same from run to run.
 */
#include "page/feeds.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "digest/sha256.h"
#include "page/board_data.h"
#include "page/board_frame.h"
#include "page/html.h"
#include "page/outputs.h"

namespace travex {

namespace {

// Listings give a day without a time, so midnight UTC stands for it: 1994-03-12 becomes
// "1994-03-12T00:00:00Z".
Text day_time(const Date& date) {
    return date_text(date) + "T00:00:00Z";
}

// The text is converted from the code page, but `tag` is written as it stands and must be a valid
// element name.
void put_element(Text& out, const char* tag, std::string_view text, int code_page) {
    out += '<';
    out += tag;
    out += '>';
    append_utf8_text(out, text, code_page);
    out += "</";
    out += tag;
    out += ">\n";
}

// The id is made from the area's number, the file's name, size and date. Renaming the area or
// editing the description leaves it alone, while a new size or date makes a new entry for readers.
// Changing the make-up of this key would show old files as new.
void append_entry(Text& out, const ListSources& sources, const FeedFile& file, NameUuids& uuids) {
    const ListedFiles& files = sources.files;
    const ListedFiles::Row& row = *file.row;
    const IndexArea& area = sources.areas[row.area];
    const std::string_view name = files.name(row);
    out += "<entry>\n";
    put_element(out, "title", name, sources.code_page);
    out += "<id>" +
           uuids.of("file\n" + std::to_string(area.number) + "\n" + std::string(name) + "\n" +
                    std::to_string(row.bytes) + "\n" + date_text(row.date)) +
           "</id>\n";
    out += "<updated>" + day_time(row.date) + "</updated>\n<link rel=\"alternate\" href=\"";
    // A missing file has nothing to download, so its entry leads to its row on the area's page
    // instead.
    if (row.missing) {
        Text target = area.page + "#";
        append_percent_encoded(target, file.row_id);
        append_attribute(out, target);
    } else {
        append_attribute(out, files.href(row));
    }
    out += "\"/>\n<category term=\"";
    append_utf8_text(out, area.name, sources.code_page);
    out += "\"/>\n";
    std::string_view lines = files.lines(row);
    // Drops the one newline that ends the last line, so the summary does not end in an empty line.
    if (lines.ends_with('\n')) lines.remove_suffix(1);
    put_element(out, "summary", lines, sources.code_page);
    out += "</entry>\n";
}

}  // namespace

// Links are joined by line breaks with none after the last, and the result is empty when the page
// has no feed. `add` writes the title unescaped, so a title from the board must go through
// append_utf8_text first, as the area's does.
Text feed_links(const BoardSummary& summary) {
    Text links;
    const auto add = [&links](const Text& title, const Text& feed) {
        links += links.empty() ? "" : "\r\n";
        links +=
            "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"" + title + "\" href=\"";
        append_attribute(links, feed);
        links += "\">";
    };
    if (!summary.feed.empty()) add("New files", summary.feed);
    // A page whose own feed is the board's gets one link, not two.
    if (!summary.own_feed.empty() && summary.own_feed != summary.feed) {
        Text title = "New files in ";
        append_utf8_text(title, summary.title, summary.code_page);
        add(title, summary.own_feed);
    }
    return links;
}

// Relies on the rows of one area standing together, as a group ends where the area changes. Each
// group is scanned once for a new file, and only groups that have one pay for working out ids.
std::vector<FeedFile> feed_files(const ListSources& sources, const Date& today, int days) {
    std::vector<FeedFile> fresh;
    if (days <= 0) return fresh;
    const std::deque<ListedFiles::Row>& rows = sources.files.rows;
    for (std::size_t first = 0, end = 0; first < rows.size(); first = end) {
        bool any = false;
        for (end = first; end < rows.size() && rows[end].area == rows[first].area; ++end) {
            any = any || is_new_file(rows[end].date, today, days);
        }
        if (!any) continue;
        // A row's id counts the rows of its name before it in its area, new or not.
        RowIds ids;
        // Ids are drawn for old rows too, because the suffix counts every earlier row of the name:
        // if only the third A.ZIP of an area is new, its id must still end in "-3" to match the
        // area's page.
        for (std::size_t i = first; i < end; ++i) {
            const Text& id = ids.next(sources.files.name(rows[i]));
            // Keeps a pointer to the row but its own copy of the id, since `ids` reuses its buffer
            // for the next row.
            if (is_new_file(rows[i].date, today, days)) fresh.push_back(FeedFile{&rows[i], id});
        }
    }
    // Newest first, then by area and listing order, as new.htm has them.
    std::stable_sort(fresh.begin(), fresh.end(), [](const FeedFile& a, const FeedFile& b) {
        return b.row->date < a.row->date;
    });
    return fresh;
}

std::string area_feed_of(long area) {
    return output_name(Output::area_feed, static_cast<std::uint64_t>(area));
}

// `all` must be newest first, as feed_files returns it: the cut at kFeedEntries then drops the
// oldest, and the first entry gives the feed its time. `only` is a place in sources.areas, not an
// area's number.
Text append_feed(Text& out, const ListSources& sources, const std::vector<FeedFile>& all, int only,
                 const Text& updated, NameUuids& uuids) {
    std::vector<const FeedFile*> fresh;
    for (const FeedFile& file : all) {
        // The limit counts entries taken, not files looked at, so an area's feed can fill up even
        // when its files come late in the list.
        if (fresh.size() == kFeedEntries) break;
        if (only < 0 || file.row->area == static_cast<std::uint32_t>(only)) fresh.push_back(&file);
    }
    const IndexArea* area = only < 0 ? nullptr : &sources.areas[static_cast<std::size_t>(only)];
    out +=
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
    Text title = area != nullptr              ? "New files in " + area->name
                 : sources.board_name.empty() ? Text("New files")
                                              : "New files of " + sources.board_name;
    put_element(out, "title", title, sources.code_page);
    // The key starts with "feed", where entries use "file", to keep the two kinds apart. The area
    // is added by number, so an area's feed differs from the board's and survives a new area name;
    // a new board name or index link changes the id.
    out += "<id>" +
           uuids.of("feed\n" + std::string(sources.board_name) + "\n" +
                    std::string(sources.index_link) +
                    (area != nullptr ? "\n" + std::to_string(area->number) : std::string())) +
           "</id>\n";
    // With entries dated 12 and 10 March the feed shows midnight of the 12th; `updated` is used
    // only when there are no entries. The caller gets this same text back.
    const Text shown = fresh.empty() ? updated : day_time(fresh.front()->row->date);
    out += "<updated>" + shown + "</updated>\n<author>";
    put_element(out, "name", sources.board_name.empty() ? Text("travex") : sources.board_name,
                sources.code_page);
    out += "</author>\n<link rel=\"alternate\" type=\"text/html\" href=\"";
    append_attribute(out, area != nullptr ? area->page : Text(kNewFilesPage));
    // The feed's own place, relative to itself, so that a reader can tell where it subscribed.
    out += "\"/>\n<link rel=\"self\" type=\"application/atom+xml\" href=\"";
    append_attribute(out, area != nullptr ? area_feed_of(area->number) : std::string(kBoardFeed));
    out += "\"/>\n";
    for (const FeedFile* file : fresh) append_entry(out, sources, *file, uuids);
    out += "</feed>\n";
    return shown;
}

}  // namespace travex
