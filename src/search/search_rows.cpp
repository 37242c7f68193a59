#include "search/search_rows.h"

#include <algorithm>
#include <chrono>

#include "dos/text.h"
#include "page/board_frame.h"
#include "page/html.h"
#include "page/json_text.h"
#include "page/page_key.h"
#include "page/search_page.h"
#include "search/search_words.h"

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
        if (is_lower_ascii_of(tail, name) || tail == name) {
            return std::string(href.substr(0, href.size() - name.size()));
        }
    }
    return std::string();
}

// The columns of a piece of rows: name, link, date, size, downloads, first description line
// and the id of its row on its area's page, each a list, as a column packs better than a row.
// The date is a count of days since 1970 (null for none), the size the text a page shows (empty
// for a missing file). The link is null for a missing file, 0 for the area's base and the name in
// lower case, 1 for the base and the name as listed; the id is 0 for "file-" and the name in upper
// case.
struct Columns {
    std::string column[7];

    void add(const ListedFiles& files, const ListedFiles::Row& row, const std::string& base,
             RowIds& ids, int code_page) {
        const std::string_view name = files.name(row), href = files.href(row);
        const bool simple = plain(name);
        for (std::string& c : column) c += c.empty() ? '[' : ',';
        append_json_string(column[0], name, code_page);
        std::string& link = column[1];
        const bool under =
            simple && href.size() == base.size() + name.size() && href.starts_with(base);
        const std::string_view file = href.substr(std::min(href.size(), base.size()));
        if (row.missing) {
            link += "null";
        } else if (under && is_lower_ascii_of(file, name)) {
            link += '0';
        } else if (under && file == name) {
            link += '1';
        } else {
            append_json_string(link, href, 0);
        }
        if (row.date.year != 0) {
            const std::chrono::sys_days day = std::chrono::year(row.date.year) /
                                              static_cast<unsigned>(row.date.month) /
                                              static_cast<unsigned>(row.date.day);
            append_number(column[2], day.time_since_epoch().count());
        } else {
            column[2] += "null";
        }
        column[3] += '"';
        if (!row.missing && row.bytes >= 0) append_size_text(column[3], row.bytes);
        column[3] += '"';
        append_number(column[4], row.counter);
        const std::string_view lines = files.lines(row);
        append_json_string(column[5], lines.substr(0, lines.find('\n')), code_page);
        const std::string_view id = ids.next(name);
        if (simple && id.size() == name.size() + 5 && is_upper_ascii_of(id.substr(5), name)) {
            column[6] += '0';
        } else {
            append_json_string(column[6], id, 0);
        }
    }
    // The piece's JSON, and the columns emptied for the next.
    std::string take() {
        std::size_t size = kPieceStart.size() + 16;
        for (const std::string& c : column) size += c.size() + 2;
        std::string script;
        script.reserve(size);
        script.append(kPieceStart).append("[");
        for (std::string& c : column) {
            script.append(&c == column ? "" : ",").append(c).append("]");
            c.clear();
        }
        script += ']';
        return script;
    }
};

}  // namespace

std::vector<std::vector<SearchPiece>> row_pieces(const ListSources& sources,
                                                 const FileKeys& files) {
    std::vector<std::vector<SearchPiece>> pieces(sources.areas.size());
    for (std::uint32_t area = 0, first = 0; area < sources.areas.size(); ++area) {
        const std::size_t end = sources.files.area_end(area, first);
        if (sources.areas[area].stale.empty()) {
            const std::uint64_t made_of =
                search_rows_key(files, first, end, sources.code_page, search_script());
            for (std::size_t at = first, n = 0; at < end; at += kFilesPerPiece, ++n) {
                SearchPiece& piece = pieces[area].emplace_back();
                piece.key = search_rows_piece_key(made_of, n);
                piece.leaf = search_piece_leaf(piece.key);
            }
        }
        first = static_cast<std::uint32_t>(end);
    }
    return pieces;
}

void add_file_pieces(const ListSources& sources, std::span<const SearchArea> areas,
                     const std::vector<std::vector<SearchPiece>>& rows,
                     const std::vector<bool>& kept, SearchIndex& index) {
    const ListedFiles& files = sources.files;
    index.data += ",\"areas\":[";
    std::size_t first = 0;
    bool any = false;
    Columns columns;
    for (std::uint32_t area = 0; area < sources.areas.size(); ++area) {
        const std::size_t end = files.area_end(area, first);
        const IndexArea& shown = sources.areas[area];
        if (!shown.stale.empty()) {
            first = end;
            continue;
        }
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
        index.data += ",\"first\":" + std::to_string(areas[area].first) + ",\"pieces\":[";
        RowIds ids;
        std::size_t n = 0;
        for (std::size_t at = first; at < end; at += kFilesPerPiece, ++n) {
            const SearchPiece& named = rows[area][n];
            index.data += (at == first ? "\"" : ",\"") + named.leaf + "\"";
            if (kept[area]) continue;
            for (std::size_t i = at; i < std::min(end, at + kFilesPerPiece); ++i) {
                columns.add(files, files.rows[i], base, ids, sources.code_page);
            }
            std::string bytes = columns.take();
            bytes += kPieceEnd;
            index.pieces.push_back(SearchPiece{named.leaf, std::move(bytes), named.key});
        }
        index.data += "]}";
        first = end;
    }
    index.data += "]";
}

}  // namespace travex
