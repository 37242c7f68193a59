/*
 * Turns raw bytes into percent-encoded links, HTML text and UTF-8 through one loop,
 * append_escaped, which looks each byte up in a 256-entry table. The public functions differ in
 * the table they hand it; each table is built on first use as a function-local static and read
 * without change from then on. Results are added to the end of the caller's string. append_utf8
 * stands apart as plain arithmetic, and the tables for UTF-8 text are themselves filled through
 * it.
 */
#include "page/html.h"

#include <array>
#include <cstdio>

#include "page/code_page.h"

namespace travex {

namespace {

// For every byte: whether it is written otherwise, and what is written instead (possibly nothing).
struct EscapeTable {
    std::array<bool, 256> special{};
    std::array<std::string, 256> with;

    void set(unsigned char byte, std::string replacement) {
        special[byte] = true;
        with[byte] = std::move(replacement);
    }
};

// `run` marks the first byte not yet copied: a special byte flushes the run before it, then adds
// its replacement. With the markup table "a<b" goes out as "a", "&lt;" and, after the loop, "b".
// Replacements are not looked at again, so "&" becomes "&amp;" just once.
void append_escaped(std::string& out, std::string_view in, const EscapeTable& table) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto byte = static_cast<unsigned char>(in[i]);
        if (!table.special[byte]) continue;
        out.append(in.data() + run, i - run);
        out.append(table.with[byte]);
        run = i + 1;
    }
    out.append(in.data() + run, in.size() - run);
}

std::string hex_escape(unsigned byte) {
    // Room for the percent sign, two digits and the closing null, so `byte` must not exceed 255.
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%%%02X", byte);
    return buffer;
}

EscapeTable percent_table() {
    EscapeTable table;
    for (unsigned b = 0; b < 256; ++b) {
        if (b <= 0x20 || b >= 0x7F) table.set(static_cast<unsigned char>(b), hex_escape(b));
    }
    // ":" and "/" too: no DOS name holds either, and a name must not make the link leave the base
    // URL, as a scheme or another host.
    for (const char c : std::string_view("\"#%/:<>?\\^`{|}")) {
        // The percent sign is among these, so a name holding "%41" goes out as "%2541" and decodes
        // to itself again.
        table.set(static_cast<unsigned char>(c), hex_escape(static_cast<unsigned char>(c)));
    }
    return table;
}

EscapeTable markup_table(bool attribute) {
    EscapeTable table;
    table.set('&', "&amp;");
    table.set('<', "&lt;");
    table.set('>', "&gt;");
    if (attribute) table.set('"', "&quot;");
    return table;
}

EscapeTable code_page_text_table(int code_page) {
    EscapeTable table = markup_table(false);
    const auto* characters = code_page_table(code_page);
    // With no table for the code page only the markup is escaped: control bytes and those from 128
    // up go through as they are.
    if (characters == nullptr) return table;
    for (unsigned b = 0; b < 32; ++b) {
        if (b != '\t' && b != '\n') table.set(static_cast<unsigned char>(b), "");
    }
    // Must follow the loop above, which empties the entry of every control byte but two: kEllipsis
    // is one of them, and the later set wins.
    table.set(static_cast<unsigned char>(kEllipsis), "\u2026");
    table.set(127, "");
    for (unsigned b = 128; b < 256; ++b) {
        // `characters` begins at byte 128. The reference is decimal, so a character U+00E9 is
        // written "&#233;".
        table.set(static_cast<unsigned char>(b),
                  "&#" + std::to_string(static_cast<unsigned>((*characters)[b - 128])) + ";");
    }
    return table;
}

std::string utf8_of(char16_t code) {
    std::string bytes;
    append_utf8(bytes, code);
    return bytes;
}

// Text of a code page as UTF-8, escaped for text and attribute values alike.
EscapeTable utf8_text_table(int code_page) {
    EscapeTable table = markup_table(true);
    for (unsigned b = 0; b < 32; ++b) {
        if (b != '\t' && b != '\n') table.set(static_cast<unsigned char>(b), "");
    }
    table.set(static_cast<unsigned char>(kEllipsis), "\u2026");
    table.set(127, "");
    const auto& characters = characters_of(code_page);
    for (unsigned b = 128; b < 256; ++b) {
        table.set(static_cast<unsigned char>(b), utf8_of(characters[b - 128]));
    }
    return table;
}

// The first call builds all four tables, whichever page it asks for. The reference stays good
// until the program ends.
const EscapeTable& shown_text_table(int code_page) {
    static const EscapeTable plain = code_page_text_table(0);
    static const EscapeTable cp437 = code_page_text_table(437);
    static const EscapeTable cp850 = code_page_text_table(850);
    static const EscapeTable cp866 = code_page_text_table(866);
    switch (code_page) {
        case 437:
            return cp437;
        case 850:
            return cp850;
        case 866:
            return cp866;
        default:
            return plain;
    }
}

}  // namespace

void append_percent_encoded(std::string& out, std::string_view bytes) {
    static const EscapeTable table = percent_table();
    append_escaped(out, bytes, table);
}

void append_attribute(std::string& out, std::string_view value) {
    static const EscapeTable table = markup_table(true);
    append_escaped(out, value, table);
}

void append_shown_text(std::string& out, std::string_view text, int code_page) {
    append_escaped(out, text, shown_text_table(code_page));
}

// Three bytes reach U+FFFF at most, so callers must keep to that. U+2026 becomes E2 80 A6: the top
// 4 bits, then 6 and 6.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void append_utf8_text(std::string& out, std::string_view text, int code_page) {
    static const EscapeTable cp437 = utf8_text_table(437);
    static const EscapeTable cp850 = utf8_text_table(850);
    static const EscapeTable cp866 = utf8_text_table(866);
    // Any code page but 850 and 866, 0 included, is taken as 437.
    append_escaped(out, text, code_page == 850 ? cp850 : code_page == 866 ? cp866 : cp437);
}

}  // namespace travex
