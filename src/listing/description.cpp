#include "listing/listing.h"

#include "text/channels.h"
#include "text/run_stop.h"

namespace travex {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_size_or_date(std::string_view word) {
    return word.find_first_not_of("0123456789/-.") == std::string_view::npos;
}

// A download counter "[ 12]" starting at `at`: the position after its "]", or npos.
std::size_t counter_end(std::string_view line, std::size_t at) {
    if (at >= line.size() || line[at] != '[') return std::string_view::npos;
    bool digit = false;
    std::size_t k = at + 1;
    for (; k < line.size() && (is_digit(line[k]) || line[k] == ' '); ++k)
        digit |= is_digit(line[k]);
    if (!digit || k >= line.size() || line[k] != ']') return std::string_view::npos;
    return k + 1;
}

}  // namespace

Text first_description(std::string_view line) {
    const std::size_t name_end = line.find_first_of(kBlanks);
    if (name_end == std::string_view::npos) return Text();
    const std::size_t text_start = line.find_first_not_of(kBlanks, name_end);
    if (text_start == std::string_view::npos) return Text();
    std::size_t at = text_start;
    while (at < line.size()) {
        if (const std::size_t end = counter_end(line, at); end != std::string_view::npos) {
            const std::size_t from = end < line.size() && is_blank(line[end]) ? end + 1 : end;
            return Text(line.substr(from));
        }
        const std::size_t word_end = std::min(line.find_first_of(kBlanks, at), line.size());
        if (!is_size_or_date(line.substr(at, word_end - at))) break;
        at = line.find_first_not_of(kBlanks, word_end);
        if (at == std::string_view::npos) break;
    }
    return Text(line.substr(text_start));
}

Text continuation_text(std::string_view line) {
    const std::size_t marker = line.find_first_not_of(kBlanks);
    if (marker != std::string_view::npos && line[marker] == '+') {
        return Text(line.substr(line.find('+') + 1));
    }
    return Text(line);
}

Text indented_text(std::string_view line) {
    const std::size_t first = line.find_first_not_of(kBlanks);
    return first == std::string_view::npos ? Text() : Text(line.substr(first));
}

std::vector<Text> read_description(const Text& path, const NameTable& table, long slot) {
    const Text& name = table.names[static_cast<std::size_t>(slot - 1)];
    const TextReader listing = open_reader(kListingChannel, path, true);
    Text line;
    if (listing.can_seek()) {
        listing.seek(table.offsets[static_cast<std::size_t>(slot - 1)]);
        if (listing.at_end()) raise_fatal();
        line = listing.read_line();
    } else {
        long seen = 0;
        while (seen < slot && !listing.at_end()) {
            line = listing.read_line();
            if (classify_line(line) == LineClass::entry) ++seen;
        }
        if (seen < slot) raise_fatal();
    }
    if (classify_line(line) != LineClass::entry || entry_name(line) != name) raise_fatal();

    std::vector<Text> lines{first_description(line)};
    while (!listing.at_end()) {
        line = listing.read_line();
        const LineClass kind = classify_line(line);
        if (kind == LineClass::continuation) {
            lines.push_back(continuation_text(line));
        } else if (kind == LineClass::indented) {
            lines.push_back(indented_text(line));
        } else {
            break;
        }
    }
    close_channel(kListingChannel);
    return lines;
}

}  // namespace travex
