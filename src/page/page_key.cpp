/*
 * Hashes the values that decide a page's bytes into 64-bit keys, building the later keys from the
 * earlier ones. `file_keys` comes first, then `all_files_keys` over the cuts, then `sources_key`,
 * whose result goes into the keys of the new files' page and of the search. `area_page_key`
 * likewise feeds the keys of an area's contents page and data. The order in which values are mixed
 * is part of a key, so moving a line changes the keys and a value left out lets a stale page pass
 * as current.
 */
#include "page/page_key.h"

#include "page/board_assets.h"
#include "page/page_cuts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace travex {

namespace {

// Each value mixed in a word at a time, a text with its length first, so that no two lists of
// values give the same words. It tells pages apart; it is no defence against a made collision.
struct Hash {
    std::uint64_t value = 14695981039346656037ull;

    // The multiplication carries only towards the high bits, so the shift brings them back down;
    // without it the low bits would never depend on the high bits of a word.
    void mix(std::uint64_t word) {
        value = (value ^ word) * 0x9E3779B97F4A7C15ull;
        value ^= value >> 32;
    }
    // Eleven bytes give one full word and a tail of three bytes padded with zeros. The tail is
    // mixed even when it is empty, and the padding hides the length, which is why `text` mixes the
    // size first.
    void bytes(std::string_view text) {
        std::size_t at = 0;
        for (; at + 8 <= text.size(); at += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, 8);
            mix(word);
        }
        std::uint64_t tail = 0;
        if (at < text.size()) std::memcpy(&tail, text.data() + at, text.size() - at);
        mix(tail);
    }
    void number(std::int64_t n) { mix(static_cast<std::uint64_t>(n)); }
    void numbers(std::initializer_list<std::int64_t> ns) {
        for (const std::int64_t n : ns) number(n);
    }
    void text(std::string_view t) {
        number(static_cast<std::int64_t>(t.size()));
        bytes(t);
    }
    // Each part has its own decimal places, as month 3 and day 7 add 307 to the year times 10,000,
    // so one number holds the whole date.
    void date(const Date& d) { number(d.year * 10000 + d.month * 100 + d.day); }
    void templ(const Template& t) {
        // A template that is absent gives -1, which differs from the 0 of one that is present but
        // has no lines.
        number(t.present ? static_cast<std::int64_t>(t.lines.size()) : -1);
        for (const Text& line : t.lines) text(line);
    }
    // The program's own part of every page: its version, and its style sheet and script, so
    // that a build that changes them renders every page again. Hashed once a run.
    void program();
    void summary(const BoardSummary& s) {
        program();
        text(s.title);
        text(s.board_name);
        numbers({s.number, s.files, s.bytes, s.updated, s.code_page, s.counters});
        text(s.index_link);
        text(s.new_link);
        text(s.all_link);
        date(s.newest);
    }
    void area(const IndexArea& a) {
        numbers({a.number, a.files, a.bytes, a.updated});
        text(a.name);
        text(a.page);
        text(a.stale);
        date(a.newest);
    }
};

// Uses a `Hash` of its own and must not call `program`, whose static value is still being made
// while this runs.
std::uint64_t program_hash() {
    Hash hash;
    hash.text(TRAVEX_VERSION);
    hash.text(board_style());
    hash.text(board_script());
    return hash.value;
}

void Hash::program() {
    static const std::uint64_t kProgram = program_hash();
    mix(kProgram);
}

// How the search's index lays out its pieces: raised whenever the same files give other pieces,
// so that no index of an earlier layout is kept or patched, search.htm included.
constexpr int kSearchLayout = 7;

// What every key of the search's index begins with: the program, the page's script, the code
// page its texts are read in, and the layout of its pieces.
Hash search_hash(int code_page, std::string_view script) {
    Hash hash;
    hash.program();
    hash.text(script);
    hash.number(code_page);
    hash.number(kSearchLayout);
    return hash;
}

}  // namespace

std::uint64_t area_page_key(const BoardSummary& summary, const std::vector<BoardRow>& rows,
                            const Template& head, const Template& foot) {
    Hash hash;
    hash.summary(summary);
    hash.templ(head);
    hash.templ(foot);
    for (const BoardRow& row : rows) {
        hash.text(row.name);
        hash.text(row.href);
        // Whether there is a SHA-256 is mixed before its bytes, so that a row without one is told
        // from a row that has one.
        hash.numbers({row.missing, row.bytes, row.counter, row.sha256 != nullptr});
        if (row.sha256 != nullptr) {
            hash.bytes({reinterpret_cast<const char*>(row.sha256->data()), row.sha256->size()});
        }
        hash.date(row.date);
        if (const Contents* c = row.contents; c == nullptr || c->unreadable) {
            // No contents gives -2 and unreadable contents -1, so that an archive that becomes
            // unreadable changes the page's key.
            hash.number(c == nullptr ? -2 : -1);
        } else {
            for (const std::uint64_t n :
                 {c->count, c->total, c->files, c->folders, std::uint64_t{c->cut}}) {
                hash.number(static_cast<std::int64_t>(n));
            }
        }
        hash.text(row.colours);
        hash.number(static_cast<std::int64_t>(row.lines.size()));
        for (const DescriptionLine& line : row.lines) {
            hash.number(static_cast<std::int64_t>(line.mark));
            hash.text(line.text());
        }
    }
    return hash.value;
}

std::uint64_t index_key(const BoardIndex& index, const Template& head, const Template& foot) {
    Hash hash;
    hash.program();
    hash.number(index.updated);
    hash.number(index.code_page);
    hash.text(index.board_name);
    hash.text(index.new_link);
    hash.text(index.all_link);
    hash.templ(head);
    hash.templ(foot);
    for (const IndexArea& area : index.areas) hash.area(area);
    return hash.value;
}

// The program is not mixed here because the page keys already carry it. Even a board without files
// has one page, from 0 to 0, and so one key.
std::uint64_t sources_key(const ListSources& sources, std::span<const std::uint64_t> all_files) {
    Hash hash;
    for (const std::uint64_t page : all_files) hash.mix(page);
    for (const IndexArea& area : sources.areas) hash.area(area);
    return hash.value;
}

// The three lists run parallel to `files.rows`: entry i of each belongs to row i, and the later
// keys index them by row.
FileKeys file_keys(const ListSources& sources) {
    const ListedFiles& files = sources.files;
    FileKeys keys;
    keys.hits.reserve(files.rows.size());
    keys.texts.reserve(files.rows.size());
    keys.names.reserve(files.rows.size());
    Hash words;
    words.number(static_cast<std::int64_t>(files.rows.size()));
    for (const ListedFiles::Row& row : files.rows) {
        const std::string_view lines = files.lines(row);
        // Without a line end `find` gives npos, and `substr` then takes the whole text as the
        // first line.
        const std::string_view first = lines.substr(0, lines.find('\n'));
        // One hash grows in stages: after the name it is the `names` key, after the first line it
        // is copied to become the `texts` key, and after the link, numbers and date it is the
        // `hits` key. Moving a step changes what the keys taken after it cover.
        Hash hit;
        hit.text(files.name(row));
        keys.names.push_back(hit.value);
        hit.text(first);
        Hash text = hit;
        // For "a\nb" the first line is "a" and the rest "\nb", with its line end; a single line
        // leaves an empty rest, of which the length 0 is still mixed.
        text.text(lines.substr(first.size()));  // the rest, from the first line's end
        text.text(files.said(row));
        words.mix(text.value);
        keys.texts.push_back(text.value);
        hit.text(files.href(row));
        for (const std::int64_t n :
             {std::int64_t{row.missing}, std::int64_t{row.counter}, row.bytes}) {
            hit.number(n);
        }
        hit.date(row.date);
        keys.hits.push_back(hit.value);
    }
    keys.words = words.value;
    return keys;
}

std::vector<std::uint64_t> all_files_keys(const ListSources& sources, const FileKeys& files,
                                          const std::vector<PageCut>& cuts) {
    const std::deque<ListedFiles::Row>& rows = sources.files.rows;
    // What every page shares is hashed once here and copied for each page below. Anything added to
    // it renders all the pages again when it changes.
    Hash board;
    board.program();
    board.number(sources.code_page);
    board.number(sources.fallback);
    board.text(sources.board_name);
    board.text(sources.index_link);
    board.text(sources.new_link);
    board.templ(sources.head);
    board.templ(sources.foot);
    // The number of pages is in every key, so a cut more or less renders them all again.
    board.number(static_cast<std::int64_t>(cuts.size()));
    // One counted file anywhere on the board changes this for every page, including pages whose
    // own rows have no count.
    board.number(std::any_of(rows.begin(), rows.end(),
                             [](const ListedFiles::Row& row) { return row.counter >= 0; }));
    // When an area was last changed is left out here and mixed below only for the pages that list
    // its rows; otherwise one upload would change every page's key.
    for (const IndexArea& area : sources.areas) {
        board.number(area.number);
        board.text(area.name);
        board.text(area.page);
        board.text(area.stale);
    }
    std::vector<std::uint64_t> keys;
    for (std::size_t page = 1; page <= cuts.size(); ++page) {
        Hash hash = board;
        hash.number(static_cast<std::int64_t>(page));
        std::vector<bool> shown(sources.areas.size());
        const auto [first, end] = cuts[page - 1];
        for (std::size_t i = first; i < end; ++i) {
            // Both keys are needed: `hits` lacks the description lines after the first, and
            // `texts` lacks the link, size, counter and date.
            hash.mix(files.hits[i]);
            hash.mix(files.texts[i]);
            hash.number(rows[i].area);
            shown[rows[i].area] = true;
        }
        // The flags are read in the order of the areas, so each area on the page counts once
        // however many rows it has there.
        for (std::size_t area = 0; area < shown.size(); ++area) {
            if (shown[area]) hash.number(sources.areas[area].updated);
        }
        keys.push_back(hash.value);
    }
    return keys;
}

// The day is part of the key, so the page is made again on another day even when no file has
// changed.
std::uint64_t new_files_key(std::uint64_t sources, const Date& today, int days) {
    Hash hash;
    hash.program();
    hash.date(today);
    hash.number(days);
    hash.mix(sources);
    return hash.value;
}

// The code page is not mixed here as `search_hash` does, since `sources` already holds it through
// the keys of the all-files pages.
std::uint64_t search_key(std::uint64_t sources, std::string_view script) {
    Hash hash;
    hash.program();
    hash.text(script);
    hash.number(kSearchLayout);
    hash.mix(sources);
    return hash.value;
}

std::uint64_t search_words_key(const FileKeys& files, int code_page, std::string_view script) {
    Hash hash = search_hash(code_page, script);
    hash.mix(files.words);
    return hash.value;
}

// The order of `keys` counts: the same files in another order give another key.
std::uint64_t search_area_key(std::span<const std::uint64_t> keys, int code_page,
                              std::string_view script) {
    Hash hash = search_hash(code_page, script);
    for (const std::uint64_t key : keys) hash.mix(key);
    return hash.value;
}

// Takes the rows from `first` to before `end`. Only `hits` go in, so an edit to a later
// description line leaves this key as it was, while `search_words_key` changes.
std::uint64_t search_rows_key(const FileKeys& files, std::size_t first, std::size_t end,
                              int code_page, std::string_view script) {
    Hash hash = search_hash(code_page, script);
    for (std::size_t i = first; i < end; ++i) hash.mix(files.hits[i]);
    return hash.value;
}

// Pieces 0 and 1 of the same rows get different keys; the program, script and code page are
// already in `rows`.
std::uint64_t search_rows_piece_key(std::uint64_t rows, std::size_t n) {
    Hash hash;
    hash.mix(rows);
    hash.number(static_cast<std::int64_t>(n));
    return hash.value;
}

std::uint64_t contents_page_key(std::uint64_t area, std::span<const std::int64_t> states) {
    Hash hash;
    hash.mix(area);
    // The data's key mixes a different constant at this place, which also keeps the two kinds
    // apart when both are made from one area.
    hash.mix(0x636f6e74656e7473ull);  // not the area page's own key
    for (const std::int64_t n : states) hash.number(n);
    return hash.value;
}

std::uint64_t area_data_key(std::uint64_t area, std::string_view page) {
    Hash hash;
    hash.mix(area);
    hash.mix(0x6172656164617461ull);  // not the area page's own key
    hash.text(page);
    return hash.value;
}

// The program is left out, so a piece whose bytes stay the same keeps its name when the program
// changes.
std::uint64_t bytes_key(std::string_view bytes) {
    Hash hash;
    hash.text(bytes);
    return hash.value;
}

std::string key_text(std::uint64_t key) {
    char digits[20];
    // Leading zeros are kept, so 255 becomes 00000000000000ff and every key has the same length.
    // The 16 digits and the closing null fit in the 20 bytes.
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(key));
    return digits;
}

}  // namespace travex
