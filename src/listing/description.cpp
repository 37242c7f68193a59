#include "listing/listing.h"

namespace travex {

namespace {

constexpr std::int64_t kCounterCap = 999'999'999'999;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_size_or_date(std::string_view word) {
    for (const char c : word) {
        if (!is_digit(c) && c != '/' && c != '-' && c != '.') return false;
    }
    return true;
}

// A download counter "[ 12]" starting at `at`: the position after its "]", or npos; its value
// in `value`.
std::size_t counter_end(std::string_view line, std::size_t at, std::int64_t& value) {
    if (at >= line.size() || line[at] != '[') return std::string_view::npos;
    bool digit = false;
    value = 0;
    std::size_t k = at + 1;
    for (; k < line.size() && (is_digit(line[k]) || line[k] == ' '); ++k) {
        if (!is_digit(line[k])) continue;
        digit = true;
        value = std::min(value * 10 + (line[k] - '0'), kCounterCap);
    }
    if (!digit || k >= line.size() || line[k] != ']') return std::string_view::npos;
    return k + 1;
}

std::string_view trim_trailing_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

EntryLine split_entry_line(std::string_view line) {
    EntryLine out;
    const std::size_t name_end = find_blank(line);
    out.name = line.substr(0, name_end);
    if (name_end == std::string_view::npos) return out;
    const std::size_t text_start = find_nonblank(line, name_end);
    if (text_start == std::string_view::npos) return out;
    std::size_t at = text_start;
    while (at < line.size()) {
        std::int64_t value = 0;
        if (const std::size_t end = counter_end(line, at, value); end != std::string_view::npos) {
            const std::size_t from = end < line.size() && is_blank(line[end]) ? end + 1 : end;
            out.words = trim_trailing_blanks(line.substr(text_start, at - text_start));
            out.counter = value;
            out.description = line.substr(from);
            return out;
        }
        const std::size_t word_end = std::min(find_blank(line, at), line.size());
        if (!is_size_or_date(line.substr(at, word_end - at))) break;
        at = find_nonblank(line, word_end);
        if (at == std::string_view::npos) break;
    }
    out.description = line.substr(text_start);
    return out;
}

std::string_view first_description(std::string_view line) {
    return split_entry_line(line).description;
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

}  // namespace travex
