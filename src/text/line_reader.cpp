/*
 * Reads a channel a block at a time and hands the text out as lines ended by CR, LF or CR LF. The
 * place in the file lives in the Channel, not in the reader: `start` plus `taken` is the offset of
 * the next byte, and peek refills the buffer when `taken` reaches `filled`. open_reader has to
 * come first. Callers then ask at_end before each line, because reading a line with no data left
 * raises an error.
 */
#include "text/line_reader.h"

#include <algorithm>

#include "host/reading.h"
#include "text/channels.h"
#include "text/console.h"
#include "text/file_errors.h"
#include "text/run_stop.h"

namespace travex {

namespace {

constexpr char kCtrlZ = 26;

std::size_t g_read_limit = kBlockSize;

void refill(Channel& c) {
    // Must come before `filled` is cleared: the new block starts where the old one ended, so after
    // a first block of 65536 bytes `start` is 65536.
    c.start += c.filled;
    c.taken = 0;
    c.filled = 0;
    check_break();
    // A device is asked for one byte at a time, so nothing beyond the byte needed is drawn from
    // the stream.
    const std::size_t want = c.file.kind.device ? 1 : g_read_limit;
    const host::HostStatus status =
        host::read_file(c.file, c.start, block_buffer(c), want, c.filled);
    if (!status.ok()) raise_transfer_error(c, status);
    if (c.filled == 0) c.end = true;
}

// Looks at the next byte of data, reading a block when the buffer is used up; sets the end flag
// at the physical end and at a Ctrl-Z, which is never delivered.
bool peek(Channel& c, char& byte) {
    if (c.end) return false;
    if (c.taken == c.filled) refill(c);
    if (c.end) return false;
    byte = c.buffer[c.taken];
    // The Ctrl-Z is not counted in `taken`, which goes on pointing at it; bytes_after_data relies
    // on that.
    if (byte == kCtrlZ) {
        c.end = true;
        c.ctrl_z = true;
        return false;
    }
    return true;
}

Channel& reading_channel(int channel) {
    Channel& c = open_channel(channel);
    if (c.kind != ChannelKind::reading) raise_error(kBadFileMode);
    return c;
}

[[noreturn]] void raise_long_line(const Channel& c) {
    raise_error(kIllegalFunctionCall, c.canonical + " (" + host::host_path_of(c.host) +
                                          "): a line is longer than " + std::to_string(kTextLimit) +
                                          " bytes");
}

}  // namespace

// Zero becomes 1, since a read of no bytes would look like the end of the file. The upper bound is
// the size of the channel's buffer.
void set_read_limit(std::size_t bytes) {
    g_read_limit = std::clamp<std::size_t>(bytes, 1, kBlockSize);
}

// May have to read a block to find out, so it can wait on a device or raise a transfer error. It
// consumes no data.
bool TextReader::at_end() const {
    char byte = 0;
    return !peek(reading_channel(channel), byte);
}

Text TextReader::read_line() const {
    Text line;
    append_line(line);
    return line;
}

void TextReader::read_line_into(Text& line) const {
    line.clear();
    append_line(line);
}

// Adds to `out` without clearing it. When a line proves too long, the pieces taken before the
// error stay in `out`.
void TextReader::append_line(Text& out) const {
    Channel& c = reading_channel(channel);
    check_break();
    char byte = 0;
    // No data at all is an error here, while the end met inside the loop just finishes a last line
    // that has no line end.
    if (!peek(c, byte)) raise_error(kInputPastEnd);
    std::size_t as_read = 0;  // the line's bytes in the file, NULs included
    for (;;) {
        if (!peek(c, byte)) return;
        // Take the run of ordinary bytes in one piece.
        const char* first = c.buffer.get() + c.taken;
        const char* last = c.buffer.get() + c.filled;
        // Only bytes below 32 can stop a run: the line ends, NUL (dropped) and Ctrl-Z (the end).
        const char* stop = std::find_if(first, last, [](char b) {
            return static_cast<unsigned char>(b) < 32 &&
                   (b == '\r' || b == '\n' || b == '\0' || b == kCtrlZ);
        });
        // An empty run means that `byte` is itself a line end or a NUL, as peek has already
        // stopped at a Ctrl-Z.
        if (const auto run = static_cast<std::size_t>(stop - first); run != 0) {
            as_read += run;
            if (as_read > kTextLimit) raise_long_line(c);
            out.append(first, run);
            c.taken += run;
            continue;
        }
        ++c.taken;
        if (byte == '\n') return;
        if (byte == '\r') {
            // The LF may be the first byte of the next block, so peek is used to fetch it. If the
            // data ends at the CR, the line is still complete.
            if (peek(c, byte) && byte == '\n') ++c.taken;
            return;
        }
        if (++as_read > kTextLimit) raise_long_line(c);  // a NUL, dropped but counted
    }
}

std::uint64_t TextReader::bytes_after_data() const {
    Channel& c = reading_channel(channel);
    if (!c.ctrl_z) return 0;
    // One more than `taken` steps over the Ctrl-Z. With 10 bytes of text, the Ctrl-Z and a file of
    // 15 bytes, `after` is 11 and 4 bytes remain.
    const std::uint64_t after = c.start + c.taken + 1;
    if (c.file.kind.seekable) {
        const std::uint64_t size = host::file_size(c.file);
        return size > after ? size - after : 0;
    }
    return c.filled - c.taken - 1;  // what a pipe or device gave beyond it in this block
}

// The offset of the next byte to be delivered, not of how far the host file has been read.
std::uint64_t TextReader::position() const {
    const Channel& c = reading_channel(channel);
    return c.start + c.taken;
}

bool TextReader::state(FileState& out) const {
    const Channel& c = reading_channel(channel);
    return c.file.kind.seekable && host::state_of(c.file, out);
}

TextReader open_reader(int channel, const Text& name, bool deny_writes) {
    check_break();
    console().show();
    const DosName dos = canonical_name(name);
    // The name and the channel are checked before the host file is opened, so a refusal of either
    // leaves nothing to close.
    Channel& c = free_channel(channel);
    host::HostFile file;
    if (!open_device(dos, DeviceKind::screen, file)) {
        const host::HostStatus status = host::open_existing(dos.host, deny_writes, file);
        if (!status.ok()) raise_open_error(status, ChannelKind::reading, dos.canonical, dos.host);
    }
    occupy(c, ChannelKind::reading, std::move(file), dos);
    return TextReader{channel};
}

// A device gives false, but a name that breaks the rules raises an error.
bool file_state(const Text& name, FileState& out) {
    const DosName dos = canonical_name(name);
    return dos.device == DeviceKind::none && host::find_state_afresh(dos.host, out);
}

}  // namespace travex
