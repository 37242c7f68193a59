#include "listing/listing.h"

#include <optional>

#include "dos/dos_name.h"
#include "dos/run_stop.h"
#include "io/file_errors.h"
#include "io/names.h"

namespace travex {

namespace {

bool starts_entry(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '#' || c == '$';
}

// The text a listing's lines are kept in: blocks that never grow past the room they were made
// with, so that a view of a line stays good while more lines are read.
constexpr std::size_t kTextBlock = 1 << 20;

Text& block_with_room(Listing& listing) {
    if (listing.text.empty() ||
        listing.text.back().capacity() - listing.text.back().size() <= kTextLimit) {
        listing.text.emplace_back().reserve(kTextBlock);
    }
    return listing.text.back();
}

// The first pass, as the lines are read: only the lines of entries are kept, each ended by a
// line feed (no line as read holds one), and an empty line where any other line ended a
// description. An entry's description runs from its own line over the continuation and
// indented lines right after it.
struct Keeper {
    std::size_t entries = 0;
    std::size_t lines = 0;
    bool in_description = false;

    // Judges the line appended to `block` at `start`.
    void take(Text& block, std::size_t start) {
        const LineClass kind = classify_line(std::string_view(block).substr(start));
        if (kind == LineClass::entry) {
            ++entries;
            ++lines;
            in_description = true;
        } else if (in_description &&
                   (kind == LineClass::continuation || kind == LineClass::indented)) {
            ++lines;
        } else {
            block.resize(start);
            if (!in_description) return;
            in_description = false;
        }
        block.push_back('\n');
    }
};

void add_line(Listing& listing, std::string_view text, LineMark mark) {
    listing.lines.push_back(
        DescriptionLine{text.data(), static_cast<std::uint32_t>(text.size()), mark});
}

// The second pass, over the lines kept: the entries as views of them, in room made beforehand
// so that no view moves. The count of date words that are dates in another format only.
std::size_t make_entries(Listing& listing, const Keeper& kept, int date_format) {
    std::size_t misfits = 0;
    listing.entries.reserve(kept.entries);
    listing.lines.reserve(kept.lines);
    std::size_t first = 0;  // the current entry's first line
    auto close_entry = [&] {
        if (listing.entries.empty()) return;
        listing.entries.back().lines =
            std::span<const DescriptionLine>(listing.lines).subspan(first);
    };
    bool in_description = false;
    for (const Text& block : listing.text) {
        std::string_view rest = block;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end + 1);
            const LineClass kind = classify_line(line);
            if (kind == LineClass::entry) {
                close_entry();
                const EntryLine parts = split_entry_line(line, date_format);
                misfits += parts.date_misfit;
                listing.entries.push_back(
                    Entry{parts.name, parts.words, parts.size, parts.counter, parts.date, {}});
                first = listing.lines.size();
                add_line(listing, parts.description, LineMark::first);
                in_description = true;
            } else if (in_description && kind == LineClass::continuation) {
                const bool plus = line[find_nonblank(line)] == '+';
                add_line(listing, continuation_text(line), plus ? LineMark::plus : LineMark::bar);
            } else if (in_description && kind == LineClass::indented) {
                add_line(listing, indented_text(line), LineMark::indented);
            } else {
                in_description = false;
            }
        }
    }
    close_entry();
    return misfits;
}

// Says once that the listing writes its dates in a format other than its area's: the first
// format that reads every date word, else the one that reads the most.
void warn_of_misfit_dates(RunState& run, const Listing& listing, int date_format,
                          std::size_t misfits) {
    if (misfits == 0) return;
    std::size_t words = 0;
    std::size_t reads[3] = {};
    for (const Entry& entry : listing.entries) {
        std::size_t at = find_nonblank(entry.words);
        while (at != std::string_view::npos) {
            const std::size_t end = std::min(find_blank(entry.words, at), entry.words.size());
            const std::string_view word = entry.words.substr(at, end - at);
            at = find_nonblank(entry.words, end);
            if (!is_date_word(word)) continue;
            ++words;
            for (int format = 0; format < 3; ++format) {
                Date date;
                reads[format] += read_date_word(word, format, date);
            }
        }
    }
    int best = 0;
    for (int format = 1; format < 3; ++format) {
        if (reads[format] > reads[best]) best = format;
    }
    const int own = date_format >= 0 && date_format < 3 ? date_format : kMonthDayYear;
    run.console.warn(described(run, listing.name) + ": " + std::to_string(misfits) + " of its " +
                     std::to_string(words) + " dates are no dates in its area's format " +
                     kDateFormatNames[own] + ", and those files are dated as the disk has them; " +
                     kDateFormatNames[best] +
                     (reads[best] == words
                          ? Text(" reads every date of it")
                          : " reads the most of them (" + std::to_string(reads[best]) + ")"));
}

}  // namespace

LineClass classify_line(std::string_view line) {
    const std::size_t first = find_nonblank(line);
    if (first == std::string_view::npos) return LineClass::blank;
    if (line[first] == '+' || line[first] == '|') return LineClass::continuation;
    if (first > 0) return LineClass::indented;
    if (starts_entry(line[0])) return LineClass::entry;
    if (line[0] == '!' && line.size() > 1 && starts_entry(line[1])) return LineClass::entry;
    return LineClass::comment;
}

void scan_listing(RunState& run, const Text& path, int date_format, Listing& listing,
                  bool absent_allowed) {
    listing.name = canonical_name(path);
    std::optional<TextReader> opened;
    listing.absence = open_reader_if_present(run, listing.name, true, opened);
    if (!opened) {
        if (!absent_allowed) raise_absent(run, listing);
        listing.absent = true;
        return;
    }
    TextReader& reader = *opened;
    Keeper kept;
    while (!reader.at_end()) {
        Text& block = block_with_room(listing);
        const std::size_t start = block.size();
        reader.append_line(block);
        kept.take(block, start);
        if (reader.position() > kListingLimit) {
            raise_error(kOutOfStringSpace, described(run, listing.name) + ": it holds more than " +
                                               std::to_string(kListingLimit >> 30) + " GiB");
        }
    }
    if (const std::uint64_t after = reader.bytes_after_data(); after > 0) {
        run.console.warn(described(run, listing.name) + ": its data ends at a Ctrl-Z with " +
                         std::to_string(after) +
                         " more bytes after it; files listed there are not on the page");
    }
    listing.has_state = reader.state(listing.state);
    opened.reset();
    warn_of_misfit_dates(run, listing, date_format, make_entries(listing, kept, date_format));
}

void raise_absent(RunState& run, const Listing& listing) {
    raise_open_error(run, listing.absence, OpenKind::reading, listing.name);
}

void check_unchanged(RunState& run, const Listing& listing) {
    if (!listing.has_state) return;
    FileState now;
    if (!file_state(run, listing.name, now) || now != listing.state) raise_fatal();
}

}  // namespace travex
