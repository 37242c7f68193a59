/*
 * Listing lines are taken apart here into views of the caller's text, which must outlive the
 * results. `split_entry_line` walks the words after the name, tests each as a size or a date
 * through `read_date_word`, and then looks for a counter. Whether those words belong to the board
 * or to the description is known only after the walk, so findings wait in a separate value until
 * then.
 */
#include "listing/listing.h"

#include <string>

namespace travex {

namespace {

constexpr std::int32_t kCounterCap = 999'999'999;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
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
        // Capping at every digit keeps the sum within 64 bits and the result within 32, however
        // long the number is. Spaces are skipped even between digits, so "[1 2]" reads as 12.
        total = std::min<std::int64_t>(total * 10 + (line[k] - '0'), kCounterCap);
    }
    value = static_cast<std::int32_t>(total);
    // `value` has been written even when this fails, so the caller must test the position first.
    if (!digit || k >= line.size() || line[k] != ']') return std::string_view::npos;
    return k + 1;
}

// Whether the word at `at` is made of digits, "/", "-" and "." only.
bool size_or_date_chars(std::string_view line, std::size_t at) {
    for (; at < line.size() && !is_blank(line[at]); ++at) {
        const char c = line[at];
        if (!is_digit(c) && c != '/' && c != '-' && c != '.') return false;
    }
    return true;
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
    // The month must be 1 to 12 here, which `date_of` checks before it calls.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A year of two or four digits; two are 1980 to 2079.
bool year_of(std::string_view digits, int& year) {
    if (digits.size() != 2 && digits.size() != 4) return false;
    year = 0;
    for (const char c : digits) year = year * 10 + (c - '0');
    // So "80" is 1980 and "79" is 2079.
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
    // `date` is written only on success; `split_entry_line` relies on year 0 to tell that no date
    // was read.
    date = Date{static_cast<std::int16_t>(year), static_cast<std::int8_t>(month),
                static_cast<std::int8_t>(day)};
    return true;
}

}  // namespace

bool read_date_word(std::string_view word, int date_format, Date& date) {
    const std::size_t first = word.find_first_of("/-.");
    if (first == std::string_view::npos) return false;
    const char separator = word[first];
    // The same separator is sought again, so "1/2-95" fails here, and a third separator ends up in
    // the last group, where the digit check refuses it.
    const std::size_t second = word.find(separator, first + 1);
    if (second == std::string_view::npos) return false;
    const std::string_view a = word.substr(0, first);
    const std::string_view b = word.substr(first + 1, second - first - 1);
    const std::string_view c = word.substr(second + 1);
    for (const std::string_view group : {a, b, c}) {
        if (!all_digits(group)) return false;
    }
    // Without this, a version number such as "1.10.95" would pass for a date.
    if (separator == '.' && a.size() != 4 && b.size() != 4 && c.size() != 4) return false;
    if (a.size() == 4) return date_of(a, b, c, date);
    switch (date_format) {
        case 1:
            return date_of(a, b, c, date);
        case 2:
            return date_of(c, b, a, date);
        default:
            // "03/04/95" is March 4 here and April 3 under format 2; format 1 refuses it, as 95 is
            // no day.
            return date_of(c, a, b, date);
    }
}

bool is_date_word(std::string_view word) {
    Date date;
    return read_date_word(word, kMonthDayYear, date) || read_date_word(word, 1, date) ||
           read_date_word(word, 2, date);
}

EntryLine split_entry_line(std::string_view line, int date_format) {
    EntryLine out;
    const std::size_t name_end = find_blank(line);
    out.name = line.substr(0, name_end);
    if (name_end == std::string_view::npos) return out;
    const std::size_t text_start = find_nonblank(line, name_end);
    if (text_start == std::string_view::npos) return out;
    // The words of digits, "/", "-" and "." after the name are the board's when they hold a date
    // word or a counter follows them. Of their first words it takes one size and one date; the
    // first word it does not take (`next`) begins the description.
    EntryLine taken;
    // `taking` says that every word so far was taken; once one is refused, no later word or
    // counter can be.
    bool sized = false, dated = false, taking = true;
    std::size_t at = text_start, next = text_start, words_end = text_start;
    while (at != std::string_view::npos && size_or_date_chars(line, at)) {
        const std::size_t end = std::min(find_blank(line, at), line.size());
        const std::string_view word = line.substr(at, end - at);
        bool take = false;
        if (all_digits(word)) {
            take = taking && !sized;
            sized = sized || take;
            // Eighteen digits always fit in 64 bits. A longer word still uses up the place of the
            // size but leaves it at -1.
            if (take && word.size() <= 18) taken.size = std::stoll(std::string(word));
        } else if (Date date; read_date_word(word, date_format, date) || is_date_word(word)) {
            // A date counts even when it is not taken. In "386 1.2 03/04/95 foo" it makes 386 the
            // size, while the description begins at "1.2".
            dated = true;
            // Both tests are needed, because a misfit date already taken leaves the year at 0.
            take = taking && taken.date.year == 0 && !taken.date_misfit;
            if (take) {
                // `is_date_word` fills a date of its own, so year 0 here means that only another
                // format reads the word, as with "13/04/95" under MM/DD/YY.
                taken.date_misfit = date.year == 0;
                taken.date = date;
            }
        }
        at = find_nonblank(line, end);
        taking = take;
        if (take) {
            words_end = end;
            next = at;
        } else if (dated) {
            break;  // the description begins at `next`, whatever follows
        }
    }
    std::int32_t value = 0;
    const std::size_t counter = taking && at != std::string_view::npos
                                    ? counter_end(line, at, value)
                                    : std::string_view::npos;
    // With neither date nor counter the digits are description: "386 tools" stays whole and no
    // size is set.
    if (!dated && counter == std::string_view::npos) {
        out.description = line.substr(text_start);
        return out;
    }
    out.words = line.substr(text_start, words_end - text_start);
    out.size = taken.size;
    out.date = taken.date;
    out.date_misfit = taken.date_misfit;
    if (counter != std::string_view::npos) {
        out.counter = value;
        // Just one blank is dropped, so any further spaces stay in the description as indentation.
        out.description =
            line.substr(counter < line.size() && is_blank(line[counter]) ? counter + 1 : counter);
    } else if (next != std::string_view::npos) {
        out.description = line.substr(next);
    }
    return out;
}

std::string_view continuation_text(std::string_view line) {
    const std::size_t marker = find_nonblank(line);
    if (marker != std::string_view::npos && line[marker] == '+') {
        // Blanks after the "+" are kept: "  + more" gives " more".
        return line.substr(line.find('+') + 1);
    }
    return line;
}

std::string_view indented_text(std::string_view line) {
    const std::size_t first = find_nonblank(line);
    // `substr` throws when given npos, so a blank line is answered separately with an empty view.
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

}  // namespace travex
