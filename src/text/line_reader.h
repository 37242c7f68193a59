// Text files read line by line on a channel: a CR, an LF or CR LF ends a line, NUL bytes are
// dropped, the data ends at the first Ctrl-Z, and no line may take more than 32,767 bytes of the
// file, NULs included, so that no input can grow a line without end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_file.h"
#include "text/text.h"

namespace travex {

using FileState = host::FileState;

struct TextReader {
    int channel = 0;

    bool at_end() const;
    Text read_line() const;
    // The same into `line`, whose storage is kept from one line to the next.
    void read_line_into(Text& line) const;
    // Appends the next line to `out`.
    void append_line(Text& out) const;
    // At the end: how many bytes of the file follow the Ctrl-Z that ended its data; 0 when the
    // data ran to the end of the file.
    std::uint64_t bytes_after_data() const;
    // How many bytes of the file the lines read so far took.
    std::uint64_t position() const;
    // The state of the open file when it is a regular file; false for a FIFO or device.
    bool state(FileState& out) const;
};

TextReader open_reader(int channel, const Text& name, bool deny_writes);

// The state of the regular file `name` leads to now, looked up from the start; false when it
// leads to none.
bool file_state(const Text& name, FileState& out);

// The most bytes one read of a reader takes (64 KiB unless set): tests and fuzzing make it
// small, so that line ends fall across reads.
void set_read_limit(std::size_t bytes);

}  // namespace travex
