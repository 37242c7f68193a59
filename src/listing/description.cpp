#include "listing/listing.h"

#include "text/channels.h"
#include "text/run_stop.h"

namespace travex {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_size_or_date(std::string_view word) {
    for (const char c : word) {
        if (!is_digit(c) && c != '/' && c != '-' && c != '.') return false;
    }
    return true;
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

std::string_view first_description(std::string_view line) {
    const std::size_t name_end = find_blank(line);
    if (name_end == std::string_view::npos) return {};
    const std::size_t text_start = find_nonblank(line, name_end);
    if (text_start == std::string_view::npos) return {};
    std::size_t at = text_start;
    while (at < line.size()) {
        if (const std::size_t end = counter_end(line, at); end != std::string_view::npos) {
            const std::size_t from = end < line.size() && is_blank(line[end]) ? end + 1 : end;
            return line.substr(from);
        }
        const std::size_t word_end = std::min(find_blank(line, at), line.size());
        if (!is_size_or_date(line.substr(at, word_end - at))) break;
        at = find_nonblank(line, word_end);
        if (at == std::string_view::npos) break;
    }
    return line.substr(text_start);
}

std::string_view continuation_text(std::string_view line) {
    const std::size_t marker = find_nonblank(line);
    if (marker != std::string_view::npos && line[marker] == '+') {
        return line.substr(line.find('+') + 1);
    }
    return line;
}

std::string_view indented_text(std::string_view line) {
    const std::size_t first = find_nonblank(line);
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

void Description::add(std::string_view text) {
    if (count == lines.size()) lines.emplace_back();
    lines[count++].assign(text);
}

void read_description(const Text& path, const NameTable& table, long slot, Description& out) {
    const Text& name = table.names[static_cast<std::size_t>(slot - 1)];
    const TextReader listing =
        open_reader_at(kListingChannel, path, table.offsets[static_cast<std::size_t>(slot - 1)]);
    Text& line = out.line;
    if (listing.can_seek()) {
        if (listing.at_end()) raise_fatal();
        listing.read_line_into(line);
    } else {
        long seen = 0;
        while (seen < slot && !listing.at_end()) {
            listing.read_line_into(line);
            if (classify_line(line) == LineClass::entry) ++seen;
        }
        if (seen < slot) raise_fatal();
    }
    if (classify_line(line) != LineClass::entry || entry_name(line) != name) raise_fatal();

    out.count = 0;
    out.add(first_description(line));
    while (!listing.at_end()) {
        listing.read_line_into(line);
        const LineClass kind = classify_line(line);
        if (kind == LineClass::continuation) {
            out.add(continuation_text(line));
        } else if (kind == LineClass::indented) {
            out.add(indented_text(line));
        } else {
            break;
        }
    }
    close_channel(kListingChannel);
}

}  // namespace travex
