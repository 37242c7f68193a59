// A FILE_ID.DIZ in colour as the board's screen showed it: its colour codes (ANSI SGR: the 16
// colours, bold as bright, blink as a bright background, reverse) as spans of classes on a block
// that is dark in both schemes, whose colours keep 4.5:1 against what they are shown on.
#pragma once

#include <string>
#include <string_view>

#include "dos/text.h"

namespace travex {

// The style of the block ("screen") and of its colours, "f0".."f15" and "b0".."b15".
std::string screen_style();

// The lines of `coloured` (text with SGR codes, each line ended by a line feed) as HTML: the
// characters of `code_page` in UTF-8, each run of one colour in a span; a colour that would not
// keep 4.5:1 on its background shows black or white instead. Lines end with CR LF but the last.
void append_screen_text(Text& out, std::string_view coloured, int code_page);

}  // namespace travex
