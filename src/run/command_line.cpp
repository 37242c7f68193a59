/*
 * Turns the command line into RunOptions. The arguments left by take_log_option are joined into
 * one tail, in which parse_tail looks for a "-" and a letter and gathers what follows as that
 * option's value; long options are then judged from the separate arguments. Repeated options add
 * to their earlier values instead of replacing them. The number readers stop at the first
 * character that does not fit, so trailing text is no error, but they raise one for a value out of
 * range or at odds with its type mark.
 */
#include "run/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos/run_stop.h"
#include "run/long_options.h"

namespace travex {

namespace {

constexpr std::size_t kSignificantDigits = 18;
// Applied after each digit, so a long exponent cannot overflow the sum.
constexpr long kExponentClamp = 100000;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
void skip_blanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && is_blank(s[i])) ++i;
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

int digit_value(char c, int base) {
    int value = -1;
    if (is_digit(c))
        value = c - '0';
    else if (upper(c) >= 'A' && upper(c) <= 'F')
        value = upper(c) - 'A' + 10;
    return value >= 0 && value < base ? value : -1;
}

// A "%" right after a number asks for a whole 16-bit value and "&" for a whole 32-bit one; another
// character asks for nothing.
void check_mark(char mark, bool integral, double value) {
    if (mark == '%' && (!integral || value < -32768.0 || value > 32767.0)) {
        raise_error(kTypeMismatch);
    }
    if (mark == '&' && (!integral || value < -2147483648.0 || value > 2147483647.0)) {
        raise_error(kTypeMismatch);
    }
}

// "&H", "&O" and "&" numbers: 32 bits at most, read as 16-bit when the upper half is clear.
double prefixed_value(std::string_view s, std::size_t i) {
    // Without a letter the number is octal: "&17" is 15.
    int base = 8;
    if (i < s.size() && upper(s[i]) == 'H') {
        base = 16;
        ++i;
    } else if (i < s.size() && upper(s[i]) == 'O') {
        ++i;
    }
    bool negative = false;
    bool signed_number = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        signed_number = true;
        ++i;
    }
    // Unsigned, so that digits past 32 bits and the negation below wrap in a defined way.
    std::uint32_t digits = 0;
    for (int d = 0; i < s.size() && (d = digit_value(s[i], base)) >= 0; ++i) {
        digits = digits * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    }
    const std::uint32_t result = negative ? 0u - digits : digits;
    const char mark = i < s.size() ? s[i] : '\0';
    double value;
    // The mark decides the width: "&HFFFF" has a clear upper half and reads as -1, while "&HFFFF&"
    // is 65535. Unsigned digits above 7FFFFFFF with "&" are refused, not turned negative.
    if (mark == '&') {
        if (!signed_number && digits > 0x7FFFFFFFu) raise_error(kTypeMismatch);
        value = static_cast<std::int32_t>(result);
    } else if ((result >> 16) == 0) {
        value = static_cast<std::int16_t>(static_cast<std::uint16_t>(result));
    } else {
        value = static_cast<std::int32_t>(result);
    }
    check_mark(mark, true, value);
    return value;
}

// The power of ten after an "E" or "D", from `i` on, clamped; `i` moves past it.
long exponent_value(std::string_view s, std::size_t& i) {
    skip_blanks(s, i);
    bool negative_power = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative_power = s[i] == '-';
        ++i;
    }
    long power = 0;
    for (;;) {
        skip_blanks(s, i);
        if (i >= s.size() || !is_digit(s[i])) break;
        power = std::min(power * 10 + (s[i] - '0'), kExponentClamp);
        ++i;
    }
    return negative_power ? -power : power;
}

// Blanks are passed over between digits too, so "1 2" is 12. The digits and their power of ten are
// kept apart: "0.0125" gives "125" and scale -4. Of a 20-digit whole number the last two digits
// are dropped and scale becomes 2.
double decimal_value(std::string_view s, std::size_t i) {
    skip_blanks(s, i);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::string digits;  // the significant digits, at most 18
    long scale = 0;      // the power of ten of the last digit kept
    bool dot = false;
    for (;;) {
        skip_blanks(s, i);
        if (i >= s.size()) break;
        const char c = s[i];
        if (is_digit(c)) {
            // Leading zeros take none of the 18 places; after the point they still lower the
            // scale. A number of zeros alone leaves `digits` empty and its value 0.
            if (digits.empty() && c == '0') {
                if (dot) --scale;
            } else if (digits.size() < kSignificantDigits) {
                digits += c;
                if (dot) --scale;
            } else if (!dot) {
                ++scale;
            }
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
        ++i;
    }
    const bool exponent = i < s.size() && (upper(s[i]) == 'E' || upper(s[i]) == 'D');
    const long power = exponent ? exponent_value(s, ++i) : 0;
    skip_blanks(s, i);
    const char mark = i < s.size() ? s[i] : '\0';
    double value = 0;
    if (!digits.empty()) {
        // Written without a decimal point, so strtod's result does not depend on the locale's
        // point character, and rounding happens once.
        const std::string written = digits + "e" + std::to_string(scale + power);
        value = std::strtod(written.c_str(), nullptr);
        if (std::isinf(value)) raise_error(kOverflow);
        if (negative) value = -value;
    }
    // A point or exponent rules out a mark even when the value is whole: "1.%" is a type mismatch.
    check_mark(mark, !dot && !exponent, value);
    return value;
}

// Only a "-" at the start or after a blank opens an option, so "-S-5" gives S the value "-5", but
// "-S -5" leaves it a blank and reports "-5" as unknown. `i` must be inside `tail`.
bool starts_option(const Text& tail, std::size_t i) {
    return tail[i] == '-' && (i == 0 || tail[i - 1] == ' ' || tail[i - 1] == '\t');
}

// The options whose values are gathered as typed, each given more than once adding to it.
struct GatheredOption {
    char letter;
    bool RunOptions::*given;
    Text RunOptions::*value;
};

// A row here is all parse_tail needs to gather another letter; A and B have handling of their own.
constexpr GatheredOption kGatheredOptions[] = {
    {'D', &RunOptions::destination_given, &RunOptions::destination},
    {'I', &RunOptions::index_given, &RunOptions::index_page},
    {'C', &RunOptions::code_page_given, &RunOptions::code_page},
    {'S', &RunOptions::level_given, &RunOptions::level},
    {'N', &RunOptions::days_given, &RunOptions::days},
};

const GatheredOption* gathered_option(char letter) {
    for (const GatheredOption& option : kGatheredOptions) {
        if (option.letter == letter) return &option;
    }
    return nullptr;
}

}  // namespace

Text typed_tail_from(const std::vector<std::string>& arguments) {
    Text tail;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        if (k > 0) text_append(tail, ' ');
        text_append(tail, arguments[k]);
    }
    // The view's length is given because the set includes a NUL, which would end a plain literal.
    const std::size_t cut = tail.find_first_of(std::string_view("\r\0", 2));
    if (cut != Text::npos) tail.resize(cut);
    return strip_leading_spaces(tail);
}

double numeric_value(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    if (i < text.size() && text[i] == '&') return prefixed_value(text, i + 1);
    return decimal_value(text, i);
}

float single_precision(double value) {
    // Halfway between the largest single and 2^128 rounds to infinity.
    static const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    // Must precede the cast, as converting a double beyond float's range is undefined.
    if (std::fabs(value) >= limit) raise_error(kOverflow);
    return static_cast<float>(value);
}

void parse_tail(const Text& tail, RunOptions& options) {
    Text area_text;
    const std::size_t n = tail.size();
    // `i` is not moved past a value: its characters are passed over because none of them starts an
    // option.
    for (std::size_t i = 0; i < n; ++i) {
        if (!starts_option(tail, i) || i + 1 >= n) continue;
        const char letter = upper(tail[i + 1]);
        // Switches: what follows them is no value of their own.
        if (letter == 'Q') {
            options.quiet = true;
            continue;
        }
        if (letter == 'L') {
            options.board_page = true;
            continue;
        }
        const GatheredOption* gathered = gathered_option(letter);
        if (letter != 'A' && letter != 'B' && gathered == nullptr) {
            // A long option ("--quiet") is judged as an argument of its own.
            if (letter != '-') {
                const Text typed = is_blank(letter) ? Text("-") : Text("-") + tail[i + 1];
                options.warnings.push_back(typed + " is not an option; see travex --help");
            }
            continue;
        }
        Text value;
        // Blanks stay in the value: "-D out -Q" gathers " out ".
        for (std::size_t j = i + 2; j < n && !starts_option(tail, j); ++j) {
            text_append(value, tail[j]);
            if (letter == 'A') {
                // The text runs on over repeated options, so "-A 1 -A 2" is area 12. It is
                // evaluated at each character, so a number out of range stops the run as soon as
                // it becomes so.
                text_append(area_text, tail[j]);
                options.area_number = single_precision(numeric_value(area_text));
            }
        }
        if (letter == 'A') {
            options.area_given = true;
            text_append(options.area_typed, value);
        }
        if (gathered != nullptr) {
            options.*gathered->given = true;
            text_append(options.*gathered->value, value);
        }
        if (letter == 'B') {
            // The blanks around a value are never part of a URL.
            const std::size_t first = value.find_first_not_of(" \t");
            options.base_given = true;
            if (first != Text::npos) {
                options.base_has_value = true;
                text_append(options.base_url,
                            std::string_view(value).substr(
                                first, value.find_last_not_of(" \t") + 1 - first));
            }
            // Each B ends in one "/", so "-B a -B b" gives "a/b/".
            if (text_right(options.base_url, 1) != "/") text_append(options.base_url, '/');
        }
    }
}

void parse_command_line(const std::vector<std::string>& arguments, RunOptions& options) {
    // Comes first, so that both later steps work on the same remaining arguments.
    const std::vector<std::string> tail = take_log_option(arguments, options);
    parse_tail(typed_tail_from(tail), options);
    judge_long_options(tail, options);
}

}  // namespace travex
