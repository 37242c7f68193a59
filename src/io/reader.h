// Text files read line by line: a CR, an LF or CR LF ends a line, NUL bytes are dropped, the data
// ends at the first Ctrl-Z, and no line may take more than 32,767 bytes of the file, NULs
// included, so that no input can grow a line without end. A reader owns its open file and closes
// it when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dos/dos_name.h"
#include "host/host_file.h"
#include "host/status.h"
#include "io/run_state.h"

namespace travex {

using FileState = host::FileState;

struct TextReader {
    RunState* run = nullptr;
    DosName name;
    host::HostFile file;
    std::unique_ptr<char[]> buffer;  // `limit` bytes
    std::size_t limit = kBlockSize;
    std::size_t filled = 0;   // bytes in the buffer
    std::size_t taken = 0;    // bytes of it already delivered
    std::uint64_t start = 0;  // file offset of buffer[0]
    bool end = false;         // the end of the data was met; it never clears again
    bool ctrl_z = false;      // the data ended at a Ctrl-Z rather than at the file's end

    bool at_end();
    Text read_line();
    // The same into `line`, whose storage is kept from one line to the next.
    void read_line_into(Text& line);
    // Appends the next line to `out`.
    void append_line(Text& out);
    // At the end: how many bytes of the file follow the Ctrl-Z that ended its data; 0 when the
    // data ran to the end of the file.
    std::uint64_t bytes_after_data() const;
    // How many bytes of the file the lines read so far took.
    std::uint64_t position() const { return start + taken; }
    // The state of the open file when it is a regular file; false for a FIFO or device.
    bool state(FileState& out) const;
};

// Opens an existing file for reading; `deny_writes` keeps writers out while it is open.
TextReader open_reader(RunState& run, const Text& name, bool deny_writes);
// The same, but a file or directory that is not there is no failure: the reader is left empty
// and the host's answer returned, for `raise_open_error` when the caller wants it raised after all.
host::HostStatus open_reader_if_present(RunState& run, const DosName& name, bool deny_writes,
                                        std::optional<TextReader>& out);

// Every line of a file, read as a reader reads it: a template's text.
std::vector<Text> read_lines(RunState& run, const Text& name);

}  // namespace travex
