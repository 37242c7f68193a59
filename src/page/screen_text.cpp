/*
 * Turns text with colour escape codes into HTML spans, and writes the style sheet that gives their
 * classes a meaning. `append_screen_text` splits the text into runs, `apply_sgr` keeps the state
 * that the codes set, and `classes_of` turns that state into class names. `screen_style` must go
 * on writing the same names. Its rules apply only inside an element of class `screen`, which the
 * caller has to supply. Both sides share one palette, so the contrast tested is that of the
 * colours shown.
 */
#include "page/screen_text.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "page/html.h"

namespace travex {

namespace {

struct Rgb {
    double r, g, b;
};

// The screen's 16 colours as the PC's text mode had them, in the order of the colour codes:
// black, red, green, brown, blue, magenta, cyan, grey, then their bright forms.
constexpr std::array<Rgb, 16> kColours = {{{0, 0, 0},
                                           {170, 0, 0},
                                           {0, 170, 0},
                                           {170, 85, 0},
                                           {0, 0, 170},
                                           {170, 0, 170},
                                           {0, 170, 170},
                                           {170, 170, 170},
                                           {85, 85, 85},
                                           {255, 85, 85},
                                           {85, 255, 85},
                                           {255, 255, 85},
                                           {85, 85, 255},
                                           {255, 85, 255},
                                           {85, 255, 255},
                                           {255, 255, 255}}};
constexpr double kContrast = 4.5;

// Undoes the sRGB curve: 0 to 255 becomes linear light from 0 to 1, which is what the weights of
// `luminance` expect.
double channel(double c) {
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(const Rgb& c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double contrast(const Rgb& a, const Rgb& b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The colour as text on the screen's black: mixed with white until it keeps 4.5:1 there.
Rgb on_black(Rgb c) {
    // Each step goes a sixteenth of the way left to white, so a channel at 0 becomes about 15.9
    // and then 30.9. Fractions are kept until the end, so that rounding does not add up.
    for (int step = 0; contrast(c, kColours[0]) < kContrast && step < 64; ++step) {
        c = {c.r + (255 - c.r) / 16, c.g + (255 - c.g) / 16, c.b + (255 - c.b) / 16};
    }
    return {std::round(c.r), std::round(c.g), std::round(c.b)};
}

struct Palette {
    // Only text is lightened; backgrounds take `kColours` as they are.
    std::array<Rgb, 16> text;  // on black
    Palette() {
        for (std::size_t i = 0; i < 16; ++i) text[i] = on_black(kColours[i]);
    }
};
const Palette& palette() {
    static const Palette colours;
    return colours;
}

// Expects whole channels from 0 to 255; two digits each, the "#" and the closing null fill the 8
// bytes exactly.
std::string hex(const Rgb& c) {
    char out[8];
    std::snprintf(out, sizeof out, "#%02x%02x%02x", static_cast<int>(c.r), static_cast<int>(c.g),
                  static_cast<int>(c.b));
    return out;
}

// What the codes so far have set.
struct Attributes {
    int fg = 7, bg = 0;
    bool bold = false, blink = false, reverse = false;
    bool operator==(const Attributes&) const = default;
};

// Applies the numbers from left to right on top of what `a` holds: "1;31" sets bold, then red.
// Numbers not tested for below change nothing.
void apply_sgr(std::string_view parameters, Attributes& a) {
    if (parameters.empty()) parameters = "0";
    // Running up to and including the size lets a closing ";" count as one more, empty parameter:
    // "1;" sets bold and then resets everything.
    for (std::size_t at = 0; at <= parameters.size();) {
        const std::size_t end = std::min(parameters.find(';', at), parameters.size());
        int n = 0;
        for (std::size_t i = at; i < end; ++i) {
            // Any other byte takes `n` far below zero, where no test matches: "?25" ends at
            // -998475.
            if (parameters[i] < '0' || parameters[i] > '9') n = -1000;
            n = n * 10 + (parameters[i] - '0');
        }
        if (at == end) n = 0;
        if (n == 0) a = Attributes();
        if (n == 1) a.bold = true;
        if (n == 5 || n == 6) a.blink = true;
        if (n == 7) a.reverse = true;
        if (n == 22) a.bold = false;
        if (n == 25) a.blink = false;
        if (n == 27) a.reverse = false;
        if (n >= 30 && n <= 37) a.fg = n - 30;
        if (n == 39) a.fg = 7;
        if (n >= 40 && n <= 47) a.bg = n - 40;
        if (n == 49) a.bg = 0;
        if (n >= 90 && n <= 97) a.fg = n - 90 + 8;
        if (n >= 100 && n <= 107) a.bg = n - 100 + 8;
        at = end + 1;
    }
}

// The classes of a run of text with `a`: none for the screen's own grey on black.
std::string classes_of(const Attributes& a) {
    // Bold makes the text bright and blink the background, at most once: 1 with bold gives 9, and
    // 9 with bold stays 9.
    int fg = a.fg % 8 + (a.bold || a.fg >= 8 ? 8 : 0);
    int bg = a.bg % 8 + (a.blink || a.bg >= 8 ? 8 : 0);
    // Swapped only after brightening, so bold grey on black reversed becomes black on white, 15.
    if (a.reverse) std::swap(fg, bg);
    std::string classes;
    if (bg != 0) {
        const Rgb& back = kColours[static_cast<std::size_t>(bg)];
        classes = "b" + std::to_string(bg);
        // The text colours were made to be read on black, so on another background they may fall
        // short, and the better of black and white replaces them. Plain grey on black reversed
        // gives "b7 fk".
        if (contrast(palette().text[static_cast<std::size_t>(fg)], back) < kContrast) {
            return classes +
                   (contrast(kColours[0], back) > contrast(kColours[15], back) ? " fk" : " fw");
        }
    }
    if (fg != 7) classes += (classes.empty() ? "f" : " f") + std::to_string(fg);
    return classes;
}

}  // namespace

std::string screen_style() {
    const Palette& colours = palette();
    std::string style =
        ".screen{display:inline-block;background:#000;color:" + hex(colours.text[7]) +
        ";padding:.2em .4em;white-space:pre-wrap;max-width:100%;box-sizing:border-box}";
    for (std::size_t i = 0; i < 16; ++i) {
        style += ".screen .f" + std::to_string(i) + "{color:" + hex(colours.text[i]) + "}";
        style += ".screen .b" + std::to_string(i) + "{background:" + hex(kColours[i]) + "}";
    }
    return style + ".screen .fk{color:#000}.screen .fw{color:#fff}";
}

void append_screen_text(Text& out, std::string_view coloured, int code_page) {
    // `now` is what the codes have set, `shown` what the waiting run was collected under.
    Attributes now, shown;
    std::string run;  // text of the colour `shown`
    const auto flush = [&] {
        if (run.empty()) return;
        const std::string classes = classes_of(shown);
        if (!classes.empty()) out += "<span class=\"" + classes + "\">";
        append_utf8_text(out, run, code_page);
        if (!classes.empty()) out += "</span>";
        run.clear();
    };
    for (std::size_t at = 0; at < coloured.size(); ++at) {
        const char c = coloured[at];
        if (c == '\x1B' && at + 1 < coloured.size() && coloured[at + 1] == '[') {
            const std::size_t end = coloured.find('m', at);
            // A code without its "m" ends the text here; the run collected before it is still
            // written below.
            if (end == std::string_view::npos) break;
            apply_sgr(coloured.substr(at + 2, end - at - 2), now);
            at = end;
            continue;
        }
        // The classes are compared too, since different states can look alike: red with bold and
        // bright red are both "f9" and stay in one span. The flush reads `shown`, so it must come
        // before `shown` is replaced.
        if (!(now == shown) && classes_of(now) != classes_of(shown)) flush();
        shown = now;
        if (c == '\n') {
            // Closes the span before the line break, so that no span runs over two lines; a line
            // end that closes the text adds no break.
            flush();
            if (at + 1 < coloured.size()) out += "\r\n";
            continue;
        }
        run += c;
    }
    flush();
}

}  // namespace travex
