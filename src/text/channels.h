// File channels 1 to 255 and the line reader and writer over them: the name rules, the open
// tables, the CR / LF / NUL / Ctrl-Z rules of reading and the CR LF lines of writing. Every failure
// is a run error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/text.h"

namespace travex {

inline constexpr int kChannelCount = 255;

// The run's two channels: FILECFG.PRO and then the page on 1, the listing and the templates on 2.
enum RunChannel : int {
    kConfigChannel = 1,
    kPageChannel = 1,
    kListingChannel = 2,
    kTemplateChannel = 2,
};

enum class ChannelKind { free, reading, writing, records };

struct TextReader {
    int channel = 0;

    bool at_end() const;
    Text read_line() const;
    // The same into `line`, whose storage is kept from one line to the next.
    void read_line_into(Text& line) const;
    // At the end: how many bytes of the file follow the Ctrl-Z that ended its data; 0 when the
    // data ran to the end of the file.
    std::uint64_t bytes_after_data() const;
    // The file offset of the next byte a read would take.
    std::uint64_t position() const;
    bool can_seek() const;
    // Moves to `offset` from the start of the file, clearing the end of data.
    void seek(std::uint64_t offset) const;
};

struct TextWriter {
    int channel = 0;

    void write_open(std::string_view text) const;
    void write_line(std::string_view text) const;
};

TextReader open_reader(int channel, const Text& name, bool deny_writes);
// Opens `name` denying writes, at `offset` when it can seek: the bytes of a row read ahead when
// they are there, else the file itself.
TextReader open_reader_at(int channel, const Text& name, std::uint64_t offset);
// Reads the rows at `offsets` of the listing `name` ahead, while the run works on the rows before
// them; true when helpers started (the listing is a regular file and a processor is spare).
bool read_ahead(const Text& name, const std::vector<std::uint64_t>& offsets);
void stop_reading_ahead();
TextWriter open_writer(int channel, const Text& name);
void open_records(int channel, const Text& name, std::size_t record_length);
void close_channel(int channel);
// Closes every open channel and the directories the name lookup kept open. A page being written
// replaces its destination only when `keep_pages`; a failure to write it out is raised after all
// channels are closed.
void close_all(bool keep_pages);

ChannelKind channel_kind(int channel);
std::size_t record_length(int channel);
// The size of the file open on a channel, when it is a regular file; else 0.
std::uint64_t file_size(int channel);
// Reads up to `length` bytes at `offset` of a records channel; the count read.
std::size_t read_at(int channel, std::uint64_t offset, char* area, std::size_t length);

// The most bytes one read of a reader takes (64 KiB unless set): tests and fuzzing make it
// small, so that line ends fall across reads.
void set_read_limit(std::size_t bytes);

// Whether two names lead to the same host file; false when either does not exist.
bool same_file(const Text& a, const Text& b);

}  // namespace travex
