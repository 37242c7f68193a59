/*
 * Keeps one table of the kinds of output and goes both ways between a kind with its number and a
 * file name. output_name puts a name together from a row's prefix, number and suffix; output_of
 * tries the rows in order and gives the first that matches the name. Both read the same rows, so a
 * changed prefix or suffix changes what is written and what is recognised at once.
 */
#include "page/outputs.h"

#include <array>
#include <charconv>

#include "page/board_data.h"
#include "page/feeds.h"
#include "page/list_pages.h"
#include "page/page_key.h"
#include "page/search_page.h"

namespace travex {

namespace {

constexpr std::uint32_t kDownloads = bit(Output::download_link);

// The order counts: kind_of uses the value of an Output as the index, so the rows must stand in
// the order of that enum. The kinds in a row's last field all stand above that row.
constexpr std::array kKinds = {
    OutputKind{Output::download_link, "a link to a download directory", Owner::board,
               NameForm::in_folder, "files/", "", 0},
    OutputKind{Output::search_piece, "a piece of the search", Owner::board, NameForm::hashed,
               "search-", ".js", kDownloads},
    OutputKind{Output::area_sums, "the sums of an area", Owner::area, NameForm::numbered, "area",
               ".sha256", 0},
    OutputKind{Output::area_contents, "the contents of an area's archives", Owner::area,
               NameForm::numbered, "area", "-contents.htm", kDownloads},
    OutputKind{Output::area_page, "the page of an area", Owner::area, NameForm::numbered, "area",
               ".htm", bit(Output::area_contents) | kDownloads},
    OutputKind{Output::area_data, "the data of an area", Owner::area, NameForm::numbered, "area",
               ".json", bit(Output::area_page)},
    OutputKind{Output::area_feed, "the feed of an area", Owner::area, NameForm::numbered, "area",
               ".xml", bit(Output::area_page)},
    OutputKind{Output::new_files, "the new files", Owner::board, NameForm::fixed, kNewFilesPage, "",
               bit(Output::area_page) | bit(Output::area_contents) | kDownloads},
    OutputKind{Output::all_files, "a page of all files", Owner::board, NameForm::first_bare, "all",
               ".htm", bit(Output::area_page) | bit(Output::area_contents) | kDownloads},
    OutputKind{Output::search_page, "the search page", Owner::board, NameForm::fixed, kSearchPage,
               "", bit(Output::search_piece) | bit(Output::area_page)},
    OutputKind{Output::board_feed, "the board's feed", Owner::board, NameForm::fixed, kBoardFeed,
               "", bit(Output::new_files) | bit(Output::area_page)},
    OutputKind{Output::board_data, "the board's data", Owner::board, NameForm::fixed, kBoardJson,
               "", bit(Output::area_page) | bit(Output::area_data)},
    OutputKind{Output::index, "the index", Owner::board, NameForm::given, "", "",
               bit(Output::area_page) | bit(Output::new_files) | bit(Output::all_files) |
                   bit(Output::search_page) | bit(Output::board_feed)},
};

// A number as the board writes it: decimal digits without a leading zero, at most nine.
bool read_decimal(std::string_view text, std::uint64_t& number) {
    // One number has one spelling this way: "7" is read, "07" and "0" are not.
    if (text.empty() || text.size() > 9 || text.front() == '0') return false;
    // from_chars stops at the first character that is no digit, so "12x" is caught by comparing
    // where it ended.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

bool read_hash(std::string_view text, std::uint64_t& number) {
    if (text.size() != 16 || text.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
        return false;
    }
    // Sixteen hex digits just fill 64 bits and all were checked above, so this cannot fail and its
    // result is not looked at.
    std::from_chars(text.data(), text.data() + text.size(), number, 16);
    return true;
}

bool matches(const OutputKind& kind, std::string_view leaf, std::uint64_t& number) {
    number = 0;
    switch (kind.form) {
        case NameForm::given:
            // A given name follows no pattern, so output_of never answers with the index.
            return false;
        case NameForm::fixed:
            return leaf == kind.prefix;
        case NameForm::in_folder:
            // "files/games" matches; "files/" and "files/a/b" do not.
            return leaf.starts_with(kind.prefix) && is_link_name(leaf.substr(kind.prefix.size()));
        default:
            break;
    }
    // The length comes first, so that prefix and suffix cannot overlap and the size of the middle
    // cannot wrap below zero.
    if (leaf.size() < kind.prefix.size() + kind.suffix.size() || !leaf.starts_with(kind.prefix) ||
        !leaf.ends_with(kind.suffix)) {
        return false;
    }
    // For "area12-contents.htm" the row of area pages leaves "12-contents", which is no number, so
    // kinds that share a prefix and the end of a suffix stay apart.
    const std::string_view middle =
        leaf.substr(kind.prefix.size(), leaf.size() - kind.prefix.size() - kind.suffix.size());
    if (kind.form == NameForm::hashed) return read_hash(middle, number);
    // "all.htm" is page 1 and "all2.htm" page 2; "all1.htm" is refused, as output_name never
    // writes it.
    if (kind.form == NameForm::first_bare && middle.empty()) {
        number = 1;
        return true;
    }
    return read_decimal(middle, number) && (kind.form != NameForm::first_bare || number > 1);
}

}  // namespace

// Refusing a leading dot also rules out "." and "..", and refusing a slash keeps the name to one
// path component.
bool is_link_name(std::string_view name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::span<const OutputKind> output_kinds() {
    return kKinds;
}

const OutputKind& kind_of(Output output) {
    return kKinds[static_cast<std::size_t>(output)];
}

// `number` matters only to the hashed, numbered and first_bare forms. For a folder the result is
// the bare prefix "files/", and for the index it is empty, since its name is given elsewhere.
std::string output_name(Output output, std::uint64_t number) {
    const OutputKind& kind = kind_of(output);
    std::string name(kind.prefix);
    if (kind.form == NameForm::hashed) {
        name += key_text(number);
    } else if (kind.form == NameForm::numbered ||
               (kind.form == NameForm::first_bare && number > 1)) {
        name += std::to_string(number);
    }
    name += kind.suffix;
    return name;
}

OutputOf output_of(std::string_view leaf) {
    for (const OutputKind& kind : kKinds) {
        if (std::uint64_t number = 0; matches(kind, leaf, number)) return OutputOf{&kind, number};
    }
    // A null `kind` says that the name is none of the board's, so callers must test it before use.
    return {};
}

bool is_output(std::string_view leaf, Output output) {
    const OutputOf of = output_of(leaf);
    return of.kind != nullptr && of.kind->output == output;
}

}  // namespace travex
