// What the page does to outside text: percent-encoding of the name in a link target and HTML
// escaping of attribute values and of shown text, each through a 256-entry byte table that lets
// runs of safe bytes through in one piece.
#pragma once

#include <string>
#include <string_view>

namespace travex {

// Bytes 0x00-0x20, 0x7F-0xFF and " # % / : < > ? \ ^ ` { | } as %XX.
void append_percent_encoded(std::string& out, std::string_view bytes);
// The byte that ends a line cut short, which the board's text shows as "…": a control byte that a
// description never shows otherwise.
inline constexpr char kEllipsis = '\x1F';
// & " < > as entities.
void append_attribute(std::string& out, std::string_view value);
// & < > as entities; with a code page (437, 850, 866) also the bytes 128-255 as character
// references, and the control bytes a screen would not print (all below 32 but TAB and LF, and
// 127) left out.
void append_shown_text(std::string& out, std::string_view text, int code_page = 0);
// The board page's text: & " < > as entities, the bytes 128-255 as the UTF-8 of their characters
// in the code page (850 or 866, else 437), the control bytes but TAB and LF left out, and
// kEllipsis as "…", which no code page has.
void append_utf8_text(std::string& out, std::string_view text, int code_page);
// A character of the Basic Multilingual Plane as UTF-8.
void append_utf8(std::string& out, char32_t c);
// A line of the page: the text and CR LF.
inline void put_line(std::string& out, std::string_view text) {
    out.append(text);
    out.append("\r\n");
}

}  // namespace travex
