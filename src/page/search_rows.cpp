#include "page/search_rows.h"

#include <algorithm>

#include "dos/text.h"
#include "page/board_frame.h"
#include "page/html.h"
#include "page/search_words.h"

namespace travex {

namespace {

// Whether a name is the same bytes in a link, an id and the page's text: letters, digits, . _ -.
bool plain(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

// The part of an area's links before the file's name, from its first file linked by its name.
std::string link_base(const ListedFiles& files, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
        const ListedFiles::Row& row = files.rows[i];
        const std::string_view name = files.name(row), href = files.href(row);
        if (row.missing || !plain(name) || href.size() < name.size()) continue;
        const std::string_view tail = href.substr(href.size() - name.size());
        if (tail == lower_ascii(name) || tail == name) {
            return std::string(href.substr(0, href.size() - name.size()));
        }
    }
    return std::string();
}

// One file's row as a hit shows it: name, link, date, size, downloads, first description line
// and the id of its row on its area's page. The link is null for a missing file, 0 for the
// area's base and the name in lower case, 1 for the base and the name as listed; the id is 0 for
// "file-" and the name in upper case.
void append_file(std::string& json, const ListedFiles& files, const ListedFiles::Row& row,
                 const std::string& base, RowIds& ids, int code_page) {
    const std::string_view name = files.name(row), href = files.href(row);
    json += json.size() > 1 ? ",[" : "[";
    append_json_string(json, name, code_page);
    json += ",";
    if (row.missing) {
        json += "null";
    } else if (plain(name) && href.starts_with(base) && href.size() == base.size() + name.size() &&
               lower_ascii(name) == href.substr(base.size())) {
        json += "0";
    } else if (plain(name) && href.starts_with(base) && href.substr(base.size()) == name) {
        json += "1";
    } else {
        append_json_string(json, href, 0);
    }
    json += ",\"" + (row.date.year != 0 ? date_text(row.date) : Text()) + "\"," +
            std::to_string(row.missing ? -1 : row.bytes) + "," + std::to_string(row.counter) + ",";
    const std::string_view lines = files.lines(row);
    append_json_string(json, lines.substr(0, lines.find('\n')), code_page);
    const Text& id = ids.next(name);
    if (plain(name) && id.size() == name.size() + 5 &&
        std::string_view(id).substr(5) == upper_ascii(name)) {
        json += ",0]";
    } else {
        json += ",";
        append_json_string(json, id, 0);
        json += "]";
    }
}

}  // namespace

void add_file_pieces(const ListSources& sources, SearchIndex& index) {
    const ListedFiles& files = sources.files;
    index.data += ",\"areas\":[";
    std::size_t first = 0;
    bool any = false;
    for (std::uint32_t area = 0; area < sources.areas.size(); ++area) {
        std::size_t end = first;
        while (end < files.rows.size() && files.rows[end].area == area) ++end;
        const IndexArea& shown = sources.areas[area];
        if (!shown.stale.empty()) continue;
        index.data += any ? ",{\"number\":" : "{\"number\":";
        any = true;
        index.data += std::to_string(shown.number) + ",\"name\":";
        append_json_string(index.data, shown.name, sources.code_page);
        Text page;
        append_percent_encoded(page, shown.page);
        index.data += ",\"page\":";
        append_json_string(index.data, page, 0);
        const std::string base = link_base(files, first, end);
        index.data += ",\"base\":";
        append_json_string(index.data, base, 0);
        index.data += ",\"first\":" + std::to_string(first) + ",\"pieces\":[";
        RowIds ids;
        for (std::size_t at = first; at < end; at += kFilesPerPiece) {
            std::string json = "[";
            for (std::size_t i = at; i < std::min(end, at + kFilesPerPiece); ++i) {
                append_file(json, files, files.rows[i], base, ids, sources.code_page);
            }
            json += ']';
            index.pieces.push_back(search_piece(json));
            index.data += (at == first ? "\"" : ",\"") + index.pieces.back().leaf + "\"";
        }
        index.data += "]}";
        first = end;
    }
    index.data += "]";
}

}  // namespace travex
