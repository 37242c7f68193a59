/*
 * Hands out the lines of a text file from one buffer, refilled block by block. Each look at the
 * data goes through `peek`, which calls `refill` once the buffer is used up and sets the end flag;
 * `append_line` cuts the lines and the other line reads are built on it. Between calls `start +
 * taken` is the file offset of the next byte. A caller asks `at_end` before each line, since a
 * read past the end raises an error.
 */
#include "io/reader.h"

#include <algorithm>

#include "dos/run_stop.h"
#include "host/reading.h"
#include "io/breaks.h"
#include "io/file_errors.h"
#include "io/names.h"

namespace travex {

namespace {

constexpr char kCtrlZ = 26;

void refill(TextReader& r) {
    // `start` moves on by the old `filled` before that is set to 0: after a first block of 65,536
    // bytes the next begins at offset 65536.
    r.start += r.filled;
    r.taken = 0;
    r.filled = 0;
    check_break();
    const std::size_t want = r.file.kind.device ? 1 : r.limit;
    const host::HostStatus status =
        host::read_file(r.file, r.start, r.buffer.get(), want, r.filled);
    if (!status.ok()) raise_transfer_error(*r.run, status, r.name, r.file.kind.device);
    if (r.filled == 0) r.end = true;
}

// Looks at the next byte of data, reading a block when the buffer is used up; sets the end flag
// at the physical end and at a Ctrl-Z, which is never delivered.
bool peek(TextReader& r, char& byte) {
    if (r.end) return false;
    if (r.taken == r.filled) refill(r);
    if (r.end) return false;
    byte = r.buffer[r.taken];
    // `taken` stays on the Ctrl-Z, so `position` does not count it and `bytes_after_data` has to
    // step over it.
    if (byte == kCtrlZ) {
        r.end = true;
        r.ctrl_z = true;
        return false;
    }
    return true;
}

[[noreturn]] void raise_long_line(TextReader& r) {
    raise_error(kIllegalFunctionCall, described(*r.run, r.name) + ": a line is longer than " +
                                          std::to_string(kTextLimit) + " bytes");
}

TextReader reader_of(RunState& run, DosName name, host::HostFile file) {
    TextReader r;
    r.run = &run;
    r.name = std::move(name);
    r.file = std::move(file);
    // A limit of 0 becomes 1, for a read of no bytes would look like the end of the file.
    r.limit = std::clamp<std::size_t>(run.read_limit, 1, kBlockSize);
    r.buffer = std::make_unique_for_overwrite<char[]>(r.limit);
    return r;
}

}  // namespace

bool TextReader::at_end() {
    char byte = 0;
    return !peek(*this, byte);
}

Text TextReader::read_line() {
    Text line;
    append_line(line);
    return line;
}

void TextReader::read_line_into(Text& line) {
    line.clear();
    append_line(line);
}

void TextReader::append_line(Text& out) {
    check_break();
    char byte = 0;
    // Only an end met before the line's first byte is an error; one met later closes the line, so
    // a last line without a line end is still delivered.
    if (!peek(*this, byte)) raise_error(kInputPastEnd);
    std::size_t as_read = 0;  // the line's bytes in the file, NULs included
    for (;;) {
        if (!peek(*this, byte)) return;
        // Take the run of ordinary bytes in one piece.
        const char* first = buffer.get() + taken;
        const char* last = buffer.get() + filled;
        // Only bytes below 32 can stop a run: the line ends, NUL (dropped) and Ctrl-Z (the end).
        const char* stop = std::find_if(first, last, [](char b) {
            return static_cast<unsigned char>(b) < 32 &&
                   (b == '\r' || b == '\n' || b == '\0' || b == kCtrlZ);
        });
        if (const auto run_length = static_cast<std::size_t>(stop - first); run_length != 0) {
            as_read += run_length;
            // A line of 32,767 bytes passes and one of 32,768 stops here, before the run that goes
            // over is appended.
            if (as_read > kTextLimit) raise_long_line(*this);
            out.append(first, run_length);
            taken += run_length;
            continue;
        }
        ++taken;
        if (byte == '\n') return;
        if (byte == '\r') {
            // This look may refill the buffer, so a CR that ends one block and an LF that starts
            // the next are one line end; any other byte is left for the next line.
            if (peek(*this, byte) && byte == '\n') ++taken;
            return;
        }
        if (++as_read > kTextLimit) raise_long_line(*this);  // a NUL, dropped but counted
    }
}

std::uint64_t TextReader::bytes_after_data() const {
    if (!ctrl_z) return 0;
    const std::uint64_t after = start + taken + 1;
    if (file.kind.seekable) {
        const std::uint64_t size = host::file_size(file);
        // With the Ctrl-Z at offset 6 of a 10-byte file, `after` is 7 and 3 bytes follow. The
        // comparison keeps the unsigned difference from wrapping when the file has become shorter.
        return size > after ? size - after : 0;
    }
    return filled - taken - 1;  // what a pipe or device gave beyond it in this block
}

bool TextReader::state(FileState& out) const {
    return file.kind.seekable && host::state_of(file, out);
}

host::HostStatus open_reader_if_present(RunState& run, const DosName& dos, bool deny_writes,
                                        std::optional<TextReader>& out) {
    check_break();
    run.console.show();
    host::HostFile file;
    if (!open_device(dos, DeviceKind::screen, file)) {
        const host::HostStatus status =
            host::open_existing(run.walk, dos.host, deny_writes, file, run.refuse_pipes);
        const bool absent =
            status.error == host::kDosFileNotFound || status.error == host::kDosPathNotFound;
        if (absent) return status;
        if (!status.ok()) raise_open_error(run, status, OpenKind::reading, dos);
    }
    out = reader_of(run, dos, std::move(file));
    return {};
}

TextReader open_reader(RunState& run, const Text& name, bool deny_writes) {
    const DosName dos = canonical_name(name);
    std::optional<TextReader> reader;
    const host::HostStatus status = open_reader_if_present(run, dos, deny_writes, reader);
    // Only an absent file leaves the reader empty, so `status` still holds the reason to raise.
    if (!reader) raise_open_error(run, status, OpenKind::reading, dos);
    return std::move(*reader);
}

std::vector<Text> read_lines(RunState& run, const Text& name) {
    TextReader reader = open_reader(run, name, false);
    std::vector<Text> lines;
    while (!reader.at_end()) lines.push_back(reader.read_line());
    return lines;
}

}  // namespace travex
