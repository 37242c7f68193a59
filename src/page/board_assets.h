// What every board page carries in itself, so that it asks no other host for anything: the style
// sheet (a table on a desk, each file a block on a phone, dark when the reader's system is, every
// row on paper) and the script that sorts and filters a table and keeps both in the address.
#pragma once

namespace travex {

const char* board_style();
// The script of a page with a table of files (class "files") and the place reserved for its
// filter before it (class "filter").
const char* board_script();

}  // namespace travex
