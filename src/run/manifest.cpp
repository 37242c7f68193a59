/*
 * Turns a manifest into lines of text and back. Each line begins with a word for its kind and has
 * its fields parted by single blanks; the line for the search pieces also carries a check of its
 * own content. Reading fills a fresh value per line and keeps it only if the whole line parses, so
 * a bad line costs that line alone. Reading ends by sorting the records, which the lookup by
 * halves in `record` depends on. A change to a line's fields must be made in both its writer and
 * its reader.
 */
#include "run/manifest.h"

#include <algorithm>
#include <charconv>

#include "page/board_frame.h"
#include "page/outputs.h"
#include "page/page_key.h"
#include "search/search_index.h"

namespace travex {

namespace {

// A text that does not begin with this parses to an empty manifest, as if nothing had been
// published before.
constexpr std::string_view kFirstLine = "travex manifest 1";

template <typename Number>
bool number_of(std::string_view word, Number& out) {
    // `from_chars` takes no leading blank or plus sign and reports a number too large for the
    // type; the test of `end` refuses trailing characters, so "12x" is no number.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
    return error == std::errc() && end == word.data() + word.size();
}

// Two blanks in a row give an empty word between them, which shifts the later fields and makes the
// count wrong for the line. The words are views into the line and last only as long as its text.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    return words;
}

bool read_date(std::string_view word, Date& date) {
    // The date stays as the caller made it, which for a new area is the default one.
    if (word == "-") return true;
    int year = 0, month = 0, day = 0;
    if (word.size() != 10 || !number_of(word.substr(0, 4), year) ||
        !number_of(word.substr(5, 2), month) || !number_of(word.substr(8, 2), day)) {
        return false;
    }
    date = Date{static_cast<std::int16_t>(year), static_cast<std::int8_t>(month),
                static_cast<std::int8_t>(day)};
    return true;
}

std::string date_word(const Date& date) {
    if (date.year == 0) return "-";
    return date_text(date);
}

// The count of present files is the eighth word and the feed's time ("-" for none) the ninth;
// the lines of earlier runs have seven or eight.
bool read_area(const std::vector<std::string_view>& w, ManifestArea& area) {
    // The count is tested first, since the fields after it are indexed unchecked. With seven words
    // `present` keeps its -1, not recorded; with eight or fewer the feed's time stays empty.
    if (w.size() < 7 || w.size() > 9 || !number_of(w[1], area.number) ||
        !is_output(w[2], Output::area_page) || !number_of(w[3], area.files) ||
        !number_of(w[4], area.bytes) || !read_date(w[5], area.newest) ||
        !number_of(w[6], area.updated) || (w.size() > 7 && !number_of(w[7], area.present))) {
        return false;
    }
    if (w.size() == 9 && w[8] != "-") area.feed_updated = Text(w[8]);
    area.page = std::string(w[2]);
    return true;
}

// A key in hexadecimal digits, as `key_text` writes it.
bool hex_of(std::string_view word, std::uint64_t& out) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out, 16);
    return error == std::errc() && end == word.data() + word.size();
}

bool read_record(const std::vector<std::string_view>& w, PageRecord& record) {
    host::FileState& s = record.state;
    // Ten words are the kind, the leaf, the key and seven numbers. A leaf that is empty, begins
    // with a dot or holds a slash is refused, so that it names a plain entry of the index's
    // directory; the test for empty must come before `front`. The comma expression sets the leaf
    // last, once the rest has been read.
    return w.size() == 10 && hex_of(w[2], record.key) && !w[1].empty() && w[1].front() != '.' &&
           w[1].find('/') == std::string_view::npos && number_of(w[3], s.identity.device) &&
           number_of(w[4], s.identity.inode) && number_of(w[5], s.size) &&
           number_of(w[6], s.modified_s) && number_of(w[7], s.modified_ns) &&
           number_of(w[8], s.changed_s) && number_of(w[9], s.changed_ns) &&
           (record.leaf = std::string(w[1]), true);
}

// "search", the check of the rest of the line, then the key, the number of pieces, their leaves,
// the number of areas, each area's number, first number, files, texts' key and names' key, and
// the data, which runs to the end of the line. (The line of earlier runs, "words", had no names'
// key; it is passed over, and the words and names made anew once.)
constexpr std::string_view kSearchWord = "search ";

// The check is made over `rest` exactly as written, so the reader can compare it before splitting
// anything. Leaves must hold no blank, and the data no line end, or the line would not read back;
// blanks in the data are fine because it comes last.
std::string words_line(const ManifestWords& words) {
    std::string rest = key_text(words.key) + " " + std::to_string(words.pieces.size());
    for (const std::string& leaf : words.pieces) rest += " " + leaf;
    rest += " " + std::to_string(words.areas.size());
    for (const SearchArea& area : words.areas) {
        rest += " " + std::to_string(area.number) + " " + std::to_string(area.first) + " " +
                std::to_string(area.files) + " " + key_text(area.texts) + " " +
                key_text(area.names);
    }
    rest += " " + words.data;
    return std::string(kSearchWord) + key_text(bytes_key(rest)) + " " + rest + "\n";
}

bool read_words(std::string_view line, ManifestWords& words) {
    line.remove_prefix(kSearchWord.size());
    std::uint64_t check = 0;
    // The check takes 16 hexadecimal digits and the blank after it one more, so the rest begins at
    // 17. A line cut short or edited fails the comparison below and is dropped whole.
    if (line.size() < 17 || !hex_of(line.substr(0, 16), check) || line[16] != ' ') return false;
    std::string_view rest = line.substr(17);
    if (bytes_key(rest) != check) return false;
    // A word counts only with a blank after it, even the last names' key; the writer puts one
    // there though the data may be empty. What `rest` holds after the last word is the data.
    const auto next = [&rest](std::string_view& word) {
        const std::size_t space = rest.find(' ');
        if (space == std::string_view::npos) return false;
        word = rest.substr(0, space);
        rest.remove_prefix(space + 1);
        return true;
    };
    std::string_view word;
    std::size_t count = 0;
    if (!next(word) || !hex_of(word, words.key) || !next(word) || !number_of(word, count)) {
        return false;
    }
    // The pieces are added one by one with nothing reserved from the count, so a count larger than
    // the line holds fails at the first word that is lacking.
    for (std::size_t i = 0; i < count; ++i) {
        if (!next(word) || !is_search_piece(word)) return false;
        words.pieces.emplace_back(word);
    }
    if (!next(word) || !number_of(word, count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        SearchArea& area = words.areas.emplace_back();
        std::string_view number, first, files, texts, names;
        if (!next(number) || !next(first) || !next(files) || !next(texts) || !next(names) ||
            !number_of(number, area.number) || !number_of(first, area.first) ||
            !number_of(files, area.files) || !hex_of(texts, area.texts) ||
            !hex_of(names, area.names)) {
            return false;
        }
    }
    words.data = std::string(rest);
    return true;
}

}  // namespace

const PageRecord* Manifest::record(std::string_view leaf) const {
    // Needs the records sorted by leaf, as `parse_manifest` leaves them. `add_page` appends
    // without sorting, so a manifest being built must not be searched this way.
    const auto at = std::lower_bound(
        records.begin(), records.end(), leaf,
        [](const PageRecord& r, std::string_view wanted) { return r.leaf < wanted; });
    return at != records.end() && at->leaf == leaf ? &*at : nullptr;
}

const ManifestArea* Manifest::area(long number) const {
    for (const ManifestArea& a : areas) {
        if (a.number == number) return &a;
    }
    return nullptr;
}

bool Manifest::has_page(std::string_view leaf) const {
    for (const std::string& page : pages) {
        if (page == leaf) return true;
    }
    return false;
}

bool is_made_name(std::string_view leaf) {
    return output_of(leaf).kind != nullptr;
}

Text manifest_text(const Manifest& manifest) {
    Text text(kFirstLine);
    text += '\n';
    for (const std::string& page : manifest.pages) text += "page " + page + "\n";
    for (const PageRecord& r : manifest.records) {
        const host::FileState& s = r.state;
        text += "record " + r.leaf + " " + key_text(r.key);
        // These seven numbers stand in the order in which `read_record` takes words 3 to 9.
        for (const std::int64_t n :
             {static_cast<std::int64_t>(s.identity.device),
              static_cast<std::int64_t>(s.identity.inode), static_cast<std::int64_t>(s.size),
              s.modified_s, s.modified_ns, s.changed_s, s.changed_ns}) {
            text += " " + std::to_string(n);
        }
        text += "\n";
    }
    // Key 0 means no pieces were made; the line is left out, and the reader then finds the default
    // key 0 again.
    if (manifest.words.key != 0) text += words_line(manifest.words);
    if (!manifest.page_starts.empty()) {
        text += "pages";
        for (const long number : manifest.page_starts) text += " " + std::to_string(number);
        text += "\n";
    }
    for (const ManifestArea& a : manifest.areas) {
        text += "area " + std::to_string(a.number) + " " + a.page + " " + std::to_string(a.files) +
                " " + std::to_string(a.bytes) + " " + date_word(a.newest) + " " +
                std::to_string(a.updated) + " " + std::to_string(a.present) + " " +
                (a.feed_updated.empty() ? Text("-") : a.feed_updated) + "\n";
    }
    return text;
}

Manifest parse_manifest(std::string_view text) {
    Manifest manifest;
    if (!text.starts_with(kFirstLine)) return manifest;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a line end is still read, and the text is then emptied, which ends
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // This line is taken before the split into words, as its data may hold blanks of its own.
        // One that fails its check leaves `manifest.words` as it was.
        if (line.starts_with(kSearchWord)) {
            if (ManifestWords words; read_words(line, words)) manifest.words = std::move(words);
            continue;
        }
        const std::vector<std::string_view> w = words_of(line);
        if (w.size() == 2 && w[0] == "page" && is_made_name(w[1])) {
            manifest.pages.emplace_back(w[1]);
        } else if (ManifestArea area; !w.empty() && w[0] == "area" && read_area(w, area)) {
            manifest.areas.push_back(std::move(area));
        } else if (PageRecord record; !w.empty() && w[0] == "record" && read_record(w, record)) {
            manifest.records.push_back(std::move(record));
        } else if (!w.empty() && w[0] == "pages") {
            // One number that cannot be read drops the whole list, since a list with a gap would
            // put the starts of pages in the wrong places.
            std::vector<long> starts(w.size() - 1);
            bool read = true;
            for (std::size_t i = 1; i < w.size(); ++i)
                read = read && number_of(w[i], starts[i - 1]);
            if (read) manifest.page_starts = std::move(starts);
        }
    }
    // A stable sort keeps lines with the same leaf in the order of the text, so `record` finds the
    // one written first.
    std::stable_sort(manifest.records.begin(), manifest.records.end(),
                     [](const PageRecord& a, const PageRecord& b) { return a.leaf < b.leaf; });
    return manifest;
}

}  // namespace travex
