// The classic page: the built-in or template head, the table with one row per entry linking the
// base URL and the file's name as the download directory stores it beside the entry's
// description, the credit line and the tail. It formats what it is handed and reads no listing.
#pragma once

#include <vector>

#include "listing/listing.h"
#include "page/stored_names.h"
#include "text/page_writer.h"

namespace travex {

struct Page {
    TextWriter writer;
    int code_page = 0;                // 0: descriptions go out as their bytes are
    Text base;                        // the cleaned base URL that every link starts with
    StoredNames stored;               // the download directory's entries, which the links name
    long missing = 0;                 // rows whose file the download directory does not hold
    std::vector<Text> first_missing;  // the names of the first ten of them
    struct {
        std::string target, cased, line;
    } scratch;  // what a row is built in, kept from row to row
};

// Opens the page `name` and writes the head. The page may not be one of `inputs` (the files the
// run reads) nor a template that is present: that stops the run with 55 before anything is
// opened.
void write_page_head(const DosName& name, float area_number, const std::vector<DosName>& inputs,
                     Page& page);
void write_table_start(const Page& page);
void write_row(Page& page, const Entry& entry);
void write_page_tail(const Page& page);
// One warning on standard error naming the listing's files the download directory does not hold.
void warn_missing_files(const Page& page);

// What every page shares: opens the page `name` on the page channel, unless it is one of `inputs`
// (the files the run reads) or a template of the two that is present, which stops the run with 55;
// `what` says which page it is. `head_present` tells whether the head template is there.
TextWriter open_beside_templates(const DosName& name, const char* head_template,
                                 const char* foot_template, const std::vector<DosName>& inputs,
                                 std::string_view what, bool& head_present);
// The built-in head up to the table, `title` in the title and the heading.
void write_built_in_head(const TextWriter& out, std::string_view title);
// The credit line that closes the table, then the foot template when present, else the built-in
// tail.
void write_tail(const TextWriter& out, const char* foot_template);

// A single-precision number as the page shows it: a sign position ("-" or a space), then up to
// 7 significant digits, in plain form or with an exponent.
Text number_text(float x);

}  // namespace travex
