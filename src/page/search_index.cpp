#include "page/search_index.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "page/board_assets.h"
#include "page/board_frame.h"
#include "page/html.h"
#include "page/search_words.h"
#include "page/word_table.h"

namespace travex {

namespace {

// A piece holds about this many bytes, so that a query loads little more than it needs.
constexpr std::size_t kPieceBytes = 64 * 1024;
// Files shown by one piece of the files' rows.
constexpr std::size_t kFilesPerPiece = 250;

std::uint32_t bucket_hash(std::string_view key) {
    std::uint32_t hash = 2166136261u;  // FNV-1a, as the page's script computes it
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// The first `count` characters of a UTF-8 word: the key of the piece that holds it.
std::string_view key_of(std::string_view word, int count) {
    std::size_t at = 0;
    for (int n = 0; n < count && at < word.size(); ++n) {
        ++at;
        while (at < word.size() && (static_cast<unsigned char>(word[at]) & 0xC0) == 0x80) ++at;
    }
    return word.substr(0, at);
}

// Pieces enough for `bytes` in all, a power of two.
std::size_t pieces_for(std::size_t bytes) {
    std::size_t pieces = 1;
    while (pieces < 4096 && pieces * kPieceBytes < bytes) pieces *= 2;
    return pieces;
}

// The ascending numbers of files as the script reads them: each the step from the one before,
// its last five bits as a digit of "0".."v", the bits above them in base 16 before it, each a
// letter of "A".."P", the highest first.
void append_steps(std::string& out, std::span<const std::uint32_t> ids) {
    std::uint32_t last = 0;
    for (const std::uint32_t id : ids) {
        const std::uint32_t step = id - last;
        last = id;
        char high[8];
        int n = 0;
        for (std::uint32_t rest = step >> 5; rest != 0; rest >>= 4) {
            high[n++] = static_cast<char>('A' + (rest & 15));
        }
        while (n-- > 0) out += high[n];
        out += "0123456789abcdefghijklmnopqrstuv"[step & 31];
    }
}

// A hash of a piece's bytes, eight at a time: it names the piece, so that a page never loads a
// piece of another run's index under a name it knows.
std::uint64_t content_hash(std::string_view bytes) {
    std::uint64_t hash = 0x9E3779B97F4A7C15u ^ bytes.size();
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
        hash ^= hash >> 32;
    }
    for (; at < bytes.size(); ++at) {
        hash = (hash ^ static_cast<unsigned char>(bytes[at])) * 1099511628211u;
    }
    return hash;
}

SearchPiece piece_of(std::string_view json) {
    SearchPiece piece;
    piece.bytes.reserve(json.size() + 16);
    piece.bytes.append("travexPiece(").append(json).append(");\n");
    piece.key = content_hash(piece.bytes);
    char leaf[32];
    std::snprintf(leaf, sizeof leaf, "search-%016llx.js",
                  static_cast<unsigned long long>(piece.key));
    piece.leaf = leaf;
    return piece;
}

// Every file's words: those of its description lines, and every tail of two characters or more
// of each word of its name, so that a part of a name finds it.
WordTable words_of(const ListSources& sources) {
    WordTable words;
    words.postings.reserve(sources.files.rows.size() * 16);
    std::string word;
    std::uint32_t id = 0;
    for (const ListedFiles::Row& row : sources.files.rows) {
        const std::string_view name = sources.files.name(row);
        for (std::size_t at = 0;
             (at = next_word(name, at, sources.code_page, word)) <= name.size();) {
            for (std::string_view tail = word; key_of(tail, 1).size() < tail.size() || tail == word;
                 tail.remove_prefix(key_of(tail, 1).size())) {
                words.add(tail, id);
            }
        }
        const std::string_view lines = sources.files.lines(row);
        for (std::size_t at = 0;
             (at = next_word(lines, at, sources.code_page, word)) <= lines.size();) {
            words.add(word, id);
        }
        ++id;
    }
    return words;
}

// The words' pieces, by the first three letters of each word, and their leaves in the index's data.
void add_word_pieces(const ListSources& sources, SearchIndex& index) {
    WordTable table = words_of(sources);
    table.sort();
    std::size_t word_bytes = 0;
    for (const WordTable::Word& word : table.words) word_bytes += word.size + word.count * 2;
    std::vector<std::vector<const WordTable::Word*>> pieces(pieces_for(word_bytes));
    for (const WordTable::Word& word : table.words) {
        pieces[bucket_hash(key_of(table.word_text(word), 3)) & (pieces.size() - 1)].push_back(
            &word);
    }
    index.data += "\"words\":[";
    for (auto& piece : pieces) {
        std::sort(piece.begin(), piece.end(), [&table](const auto* a, const auto* b) {
            return table.word_text(*a) < table.word_text(*b);
        });
        std::string json = "{";
        for (const WordTable::Word* word : piece) {
            json += json.size() > 1 ? ",\"" : "\"";
            json += table.word_text(*word);  // letters and digits only
            json += "\":\"";
            append_steps(json, std::span(table.files).subspan(word->first, word->count));
            json += '"';
        }
        json += '}';
        index.pieces.push_back(piece_of(json));
        index.data += (&piece == &pieces.front() ? "\"" : ",\"") + index.pieces.back().leaf + "\"";
    }
    index.data += "]";
}

// Whether a name is the same bytes in a link, an id and the page's text: letters, digits, . _ -.
bool plain(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

std::string ascii_case(std::string_view name, bool upper) {
    std::string cased(name);
    for (char& c : cased) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return cased;
}

// The names' pieces, by the first two characters of each name in lower case (ASCII; a name
// beginning otherwise goes with "~"), each a list of names and their files' numbers.
void add_name_pieces(const ListSources& sources, SearchIndex& index) {
    const ListedFiles& files = sources.files;
    std::size_t name_bytes = 0;
    for (const ListedFiles::Row& row : files.rows) name_bytes += row.name_size + 4;
    std::vector<std::vector<std::pair<std::string_view, std::uint32_t>>> pieces(
        pieces_for(name_bytes));
    std::uint32_t id = 0;
    for (const ListedFiles::Row& row : files.rows) {
        const std::string_view name = files.name(row);
        std::string key = ascii_case(name.substr(0, 2), false);
        if (std::any_of(key.begin(), key.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            key = "~";
        }
        pieces[bucket_hash(key) & (pieces.size() - 1)].emplace_back(name, id++);
    }
    index.data += ",\"names\":[";
    for (auto& piece : pieces) {
        std::string json = "[";
        for (const auto& [name, number] : piece) {
            json += json.size() > 1 ? "," : "";
            append_json_string(json, name, sources.code_page);
            json += ',';
            json += std::to_string(number);
        }
        json += ']';
        index.pieces.push_back(piece_of(json));
        index.data += (&piece == &pieces.front() ? "\"" : ",\"") + index.pieces.back().leaf + "\"";
    }
    index.data += "]";
}

// The part of an area's links before the file's name, from its first file linked by its name.
std::string link_base(const ListedFiles& files, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
        const ListedFiles::Row& row = files.rows[i];
        const std::string_view name = files.name(row), href = files.href(row);
        if (row.missing || !plain(name) || href.size() < name.size()) continue;
        const std::string_view tail = href.substr(href.size() - name.size());
        if (tail == ascii_case(name, false) || tail == name) {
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
               ascii_case(name, false) == href.substr(base.size())) {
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
        std::string_view(id).substr(5) == ascii_case(name, true)) {
        json += ",0]";
    } else {
        json += ",";
        append_json_string(json, id, 0);
        json += "]";
    }
}

// The areas with their files' pieces, kFilesPerPiece rows to a piece; the areas that failed, by
// name.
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
        index.data += ",\"first\":" + std::to_string(first) +
                      ",\"count\":" + std::to_string(end - first) + ",\"pieces\":[";
        RowIds ids;
        for (std::size_t at = first; at < end; at += kFilesPerPiece) {
            std::string json = "[";
            for (std::size_t i = at; i < std::min(end, at + kFilesPerPiece); ++i) {
                append_file(json, files, files.rows[i], base, ids, sources.code_page);
            }
            json += ']';
            index.pieces.push_back(piece_of(json));
            index.data += (at == first ? "\"" : ",\"") + index.pieces.back().leaf + "\"";
        }
        index.data += "]}";
        first = end;
    }
    index.data += "],\"missing\":[";
    any = false;
    for (const IndexArea& area : sources.areas) {
        if (area.stale.empty()) continue;
        index.data += any ? ",\"" : "\"";
        any = true;
        index.data += std::to_string(area.number) + " ";
        append_json_text(index.data, area.name, sources.code_page);
        index.data += "\"";
    }
    index.data += "]";
}

}  // namespace

bool is_search_piece(std::string_view leaf) {
    if (leaf.size() != 26 || !leaf.starts_with("search-") || !leaf.ends_with(".js")) return false;
    return leaf.substr(7, 16).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

SearchIndex build_search_index(const ListSources& sources) {
    SearchIndex index;
    index.data = "{";
    add_word_pieces(sources, index);
    add_name_pieces(sources, index);
    add_file_pieces(sources, index);
    index.data += ",\"per\":" + std::to_string(kFilesPerPiece) +
                  ",\"files\":" + std::to_string(sources.files.rows.size()) + "}";
    return index;
}

}  // namespace travex
