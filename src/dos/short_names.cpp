/*
 * Applies the 8+3 rules to one path component at a time. dos_form validates and cuts a component,
 * with an empty result meaning refused, and wildcard_match compares two forms after fcb_form has
 * spread both over 11 fixed columns.
 */
#include "dos/short_names.h"

namespace travex {

namespace {

// Takes an unsigned char so that bytes from 128 up don't count as control characters. Dots and
// wildcards are judged in dos_form.
bool is_forbidden(unsigned char c) {
    if (c < 32) return true;
    switch (c) {
        case '"':
        case '+':
        case ',':
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '[':
        case ']':
        case '|':
            return true;
        default:
            return false;
    }
}

// The 11-character form of the directory search: name padded to 8, extension to 3, and a "*"
// standing for "?" to the end of its field.
std::string fcb_form(std::string_view form) {
    std::string fcb(11, ' ');
    const std::size_t dot = form.find('.');
    const std::string_view base = form.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : form.substr(dot + 1);
    auto fill = [&fcb](std::string_view field, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < field.size() && i < width; ++i) {
            if (field[i] == '*') {
                for (std::size_t k = i; k < width; ++k) fcb[at + k] = '?';
                return;
            }
            fcb[at + i] = field[i];
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return fcb;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace

std::string dos_form(std::string_view component, bool wildcards) {
    // Also refuses "." and "..", which callers must handle first.
    if (component.empty() || component.front() == '.') return {};
    std::string name(component);
    for (char& c : name) {
        if (is_forbidden(static_cast<unsigned char>(c))) return {};
        if ((c == '*' || c == '?') && !wildcards) return {};
        c = upper(c);
    }
    const std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.size() > 8) {
        // Without a dot the excess moves into the extension: "LONGFILENAME" becomes
        // "LONGFILE.NAM". With one, a base over eight characters is refused.
        if (dot != std::string::npos) return {};
        ext = base.substr(8);
        base.resize(8);
    }
    if (ext.find('.') != std::string::npos) return {};
    if (ext.size() > 3) ext.resize(3);
    // A trailing dot vanishes, so "README." gives "README".
    return ext.empty() ? base : base + "." + ext;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
    const std::string p = fcb_form(pattern);
    const std::string n = fcb_form(name);
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A "?" also matches padding, so "A?.TXT" finds "A.TXT". Letters are compared as they
        // stand, so both sides need the same case.
        if (p[i] != '?' && p[i] != n[i]) return false;
    }
    return true;
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

}  // namespace travex
