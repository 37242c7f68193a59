#include "listing/listing.h"

#include <string>

namespace travex {

namespace {

constexpr std::int32_t kCounterCap = 999'999'999;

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
std::size_t counter_end(std::string_view line, std::size_t at, std::int32_t& value) {
    if (at >= line.size() || line[at] != '[') return std::string_view::npos;
    bool digit = false;
    std::int64_t total = 0;
    std::size_t k = at + 1;
    for (; k < line.size() && (is_digit(line[k]) || line[k] == ' '); ++k) {
        if (!is_digit(line[k])) continue;
        digit = true;
        total = std::min<std::int64_t>(total * 10 + (line[k] - '0'), kCounterCap);
    }
    value = static_cast<std::int32_t>(total);
    if (!digit || k >= line.size() || line[k] != ']') return std::string_view::npos;
    return k + 1;
}

std::string_view trim_trailing_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool all_digits(std::string_view word) {
    if (word.empty()) return false;
    for (const char c : word) {
        if (!is_digit(c)) return false;
    }
    return true;
}

int days_in(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A year of two or four digits; two are 1980 to 2079.
bool year_of(std::string_view digits, int& year) {
    if (digits.size() != 2 && digits.size() != 4) return false;
    year = 0;
    for (const char c : digits) year = year * 10 + (c - '0');
    if (digits.size() == 2) year += year >= 80 ? 1900 : 2000;
    return year >= 1;
}

bool day_or_month(std::string_view digits, int& value) {
    if (digits.empty() || digits.size() > 2) return false;
    value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return true;
}

// The date of groups taken as year, month and day.
bool date_of(std::string_view y, std::string_view m, std::string_view d, Date& date) {
    int year = 0, month = 0, day = 0;
    if (!year_of(y, year) || !day_or_month(m, month) || !day_or_month(d, day)) return false;
    if (month < 1 || month > 12 || day < 1 || day > days_in(year, month)) return false;
    date = Date{static_cast<std::int16_t>(year), static_cast<std::int8_t>(month),
                static_cast<std::int8_t>(day)};
    return true;
}

// The size and the date in a run of size and date words.
void read_words(std::string_view words, int date_format, EntryLine& out) {
    std::size_t at = find_nonblank(words);
    while (at != std::string_view::npos) {
        const std::size_t end = std::min(find_blank(words, at), words.size());
        const std::string_view word = words.substr(at, end - at);
        Date date;
        if (read_date_word(word, date_format, date)) {
            out.date = date;
        } else if (all_digits(word) && word.size() <= 18) {
            out.size = std::stoll(std::string(word));
        }
        at = find_nonblank(words, end);
    }
}

}  // namespace

bool read_date_word(std::string_view word, int date_format, Date& date) {
    const std::size_t first = word.find_first_of("/-.");
    if (first == std::string_view::npos) return false;
    const char separator = word[first];
    const std::size_t second = word.find(separator, first + 1);
    if (second == std::string_view::npos) return false;
    const std::string_view a = word.substr(0, first);
    const std::string_view b = word.substr(first + 1, second - first - 1);
    const std::string_view c = word.substr(second + 1);
    for (const std::string_view group : {a, b, c}) {
        if (!all_digits(group)) return false;
    }
    if (separator == '.' && a.size() != 4 && b.size() != 4 && c.size() != 4) return false;
    if (a.size() == 4) return date_of(a, b, c, date);
    switch (date_format) {
        case 1:
            return date_of(a, b, c, date);
        case 2:
            return date_of(c, b, a, date);
        default:
            return date_of(c, a, b, date);
    }
}

EntryLine split_entry_line(std::string_view line, int date_format) {
    EntryLine out;
    const std::size_t name_end = find_blank(line);
    out.name = line.substr(0, name_end);
    if (name_end == std::string_view::npos) return out;
    const std::size_t text_start = find_nonblank(line, name_end);
    if (text_start == std::string_view::npos) return out;
    std::size_t at = text_start;
    std::size_t run_end = text_start;  // after the last word of the run
    bool dated = false;
    while (at < line.size()) {
        std::int32_t value = 0;
        if (const std::size_t end = counter_end(line, at, value); end != std::string_view::npos) {
            const std::size_t from = end < line.size() && is_blank(line[end]) ? end + 1 : end;
            out.words = trim_trailing_blanks(line.substr(text_start, at - text_start));
            out.counter = value;
            out.description = line.substr(from);
            read_words(out.words, date_format, out);
            return out;
        }
        const std::size_t word_end = std::min(find_blank(line, at), line.size());
        const std::string_view word = line.substr(at, word_end - at);
        if (!is_size_or_date(word)) break;
        Date date;
        dated = dated || read_date_word(word, date_format, date);
        run_end = word_end;
        at = find_nonblank(line, word_end);
        if (at == std::string_view::npos) break;
    }
    if (!dated) {
        out.description = line.substr(text_start);
        return out;
    }
    out.words = line.substr(text_start, run_end - text_start);
    const std::size_t from = find_nonblank(line, run_end);
    out.description = from == std::string_view::npos ? std::string_view() : line.substr(from);
    read_words(out.words, date_format, out);
    return out;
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
