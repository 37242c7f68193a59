// The page as the run writes it: CR LF lines gathered in blocks on a writing channel, and the
// file's whole life, open, written, committed or dropped. A page on disk is written to a
// temporary file that replaces the destination only at `commit_page` (or a normal end), keeping
// its owner and mode; a character device or a FIFO is written in place.
#pragma once

#include <string_view>

#include "text/channels.h"
#include "text/dos_name.h"
#include "text/text.h"

namespace travex {

struct TextWriter {
    int channel = 0;

    void write_open(std::string_view text) const;
    void write_line(std::string_view text) const;
};

// Opens the page `name` for writing on `channel`. A file the run has open already, by name or
// by identity, stops the run with 55.
TextWriter open_page(int channel, const DosName& name);
TextWriter open_page(int channel, const Text& name);
// Writes out what the page holds and lets it replace its destination; the channel is free again.
void commit_page(const TextWriter& page);

// Removes a page the run made earlier and no longer writes; true when there was one.
bool remove_page(const DosName& name);

// Sends the bytes a writing channel holds; the channel table does so before it closes one.
void write_out(Channel& c);

}  // namespace travex
