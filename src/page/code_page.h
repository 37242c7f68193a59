// The DOS code pages a page can be shown in: the characters of bytes 128 to 255 of 437, 850
// and 866, so that descriptions read in a browser as they do on the BBS screen.
#pragma once

#include <array>

namespace travex {

// The table of a code page, or null for a code page the program does not know.
const std::array<char16_t, 128>* code_page_table(int code_page);
// The table of a code page, 437's for one the program does not know.
const std::array<char16_t, 128>& characters_of(int code_page);

}  // namespace travex
