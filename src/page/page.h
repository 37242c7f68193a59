// The classic page: the built-in or template head, the table with one row per entry linking the
// base URL and the file's name as the download directory stores it beside the entry's
// description, the credit line and the tail. It renders what it is handed into a text.
#pragma once

#include <string_view>

#include "listing/listing.h"
#include "page/templates.h"

namespace travex {

// What every row of a classic page shares.
struct ClassicRows {
    int code_page = 0;  // 0: descriptions go out as their bytes are
    Text base;          // the cleaned base URL that every link starts with
    struct {
        std::string target, cased;
    } scratch;  // what a row is built in, kept from row to row
};

// The head template when present, else the built-in head of area `area_number`.
void append_classic_head(Text& out, const Template& head, float area_number);
void append_table_start(Text& out);
// The row of `entry`, its link naming the file `link_name` under the base URL.
void append_row(Text& out, ClassicRows& rows, const Entry& entry, std::string_view link_name);
// The credit line that closes the table, then the foot template when present, else the built-in
// tail.
void append_classic_tail(Text& out, const Template& foot);
// The built-in head up to the table, `title` in the title and the heading.
void append_built_in_head(Text& out, std::string_view title);

// A single-precision number as the page shows it: a sign position ("-" or a space), then up to
// 7 significant digits, in plain form or with an exponent.
Text number_text(float x);

}  // namespace travex
