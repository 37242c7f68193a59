/*
 * Builds the search page as one run of lines, and hands out its inline script and the names of
 * index pieces. The page's totals are gathered into a summary first, since both the head and the
 * end of the page are written from it. Between them come the form, the notices, an empty place for
 * results, two JSON blocks and last the script.
 */
#include "page/search_page.h"

#include <vector>

#include "page/board_frame.h"
#include "page/feeds.h"
#include "page/html.h"
#include "page/outputs.h"

namespace travex {

namespace {

// Made at build time from src/page/assets/search.js.
constexpr const char* kScript =
#include "search.js.inc"
    ;

}  // namespace

const std::string& search_script() {
    // Joined once, on the first call; later calls return the same string. Planning a words patch
    // also passes it to `search_texts_key`.
    static const std::string script = "<script>" + std::string(kScript) + "</script>";
    return script;
}

std::string search_piece_leaf(std::uint64_t key) {
    return output_name(Output::search_piece, key);
}

bool is_search_piece(std::string_view leaf) {
    return is_output(leaf, Output::search_piece);
}

void append_search_page(Text& out, const ListSources& sources, std::string_view data,
                        std::string_view fold) {
    BoardSummary summary;
    summary.title = "Search";
    summary.code_page = sources.code_page;
    summary.board_name = sources.board_name;
    summary.index_link = sources.index_link;
    summary.new_link = sources.new_link;
    if (!sources.new_link.empty()) summary.feed = kBoardFeed;
    summary.all_link = kAllFilesPage;
    summary.files = static_cast<long>(sources.files.rows.size());
    for (const ListedFiles::Row& row : sources.files.rows) {
        // Missing files and sizes of zero or less add nothing here, yet still count in
        // `summary.files`: sizes 100 and -1 give two files, 100 bytes.
        if (!row.missing && row.bytes > 0) summary.bytes += row.bytes;
    }
    std::vector<bool> indexed(sources.areas.size());
    for (std::size_t i = 0; i < indexed.size(); ++i) indexed[i] = sources.areas[i].stale.empty();
    summary.updated = updated_of(sources, indexed);
    append_board_head(out, summary, files_text(summary.files) + " to search", sources.head);
    // With no method given the form uses GET, so a query arrives as `?q=` in the page's address.
    put_line(out, "<form class=\"search\" id=\"search-form\" role=\"search\" action=\"" +
                      Text(kSearchPage) +
                      "\"><label for=\"search-q\">Words, or a file name with * and ?</label> "
                      "<input type=\"search\" id=\"search-q\" name=\"q\"> <button "
                      "type=\"submit\">Search</button></form>");
    put_line(out, "<p id=\"search-status\" role=\"status\"></p>");
    put_line(out, "<noscript><p>The search needs JavaScript. Every file is listed on <a href=\"" +
                      Text(kAllFilesPage) + "\">All files</a>.</p></noscript>");
    if (const Text missing = failed_areas(sources); !missing.empty()) {
        put_line(out, "<p class=\"missing\">Not in the results: the files of area " + missing +
                          ", which could not be read this time.</p>");
    }
    put_line(out, "<div id=\"results\"></div>");
    put_line(out,
             "<script type=\"application/json\" id=\"search-data\">" + Text(data) + "</script>");
    put_line(out,
             "<script type=\"application/json\" id=\"search-fold\">" + Text(fold) + "</script>");
    // An inline script runs as soon as it is parsed, so it stays below the elements and data it
    // needs.
    put_line(out, search_script());
    append_board_end(out, summary, false, false, sources.foot);
}

}  // namespace travex
