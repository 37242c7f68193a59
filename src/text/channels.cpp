#include "text/channels.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "host/directories.h"
#include "host/host_file.h"
#include "host/page_file.h"
#include "host/read_ahead.h"
#include "host/reading.h"
#include "text/console.h"
#include "text/dos_name.h"
#include "text/run_stop.h"

namespace travex {

namespace {

constexpr std::size_t kFirstBlock = 512;  // a row's reopened listing rarely needs more
constexpr std::size_t kLargestBlock = 65536;
constexpr char kCtrlZ = 26;

std::size_t g_read_limit = kLargestBlock;

struct Channel {
    ChannelKind kind = ChannelKind::free;
    host::HostFile file;
    Text canonical;
    host::HostName host;             // for what a failure tells the operator
    std::unique_ptr<char[]> buffer;  // kLargestBlock bytes, kept from one open to the next
    std::size_t filled = 0;          // reading: bytes in the buffer
    std::size_t taken = 0;           // reading: bytes of it already delivered
    std::uint64_t start = 0;         // reading: file offset of buffer[0]
    std::size_t block = kFirstBlock;
    bool end = false;
    bool ctrl_z = false;  // the data ended at a Ctrl-Z rather than at the end of the file
    // The buffer holds a row read ahead, and no file is open: should the row go on past it, the
    // file is opened again where it ends, unless the file ended there (`ahead_end`).
    bool ahead = false;
    bool ahead_end = false;
    bool on_console = false;  // a page on CONS: or SCRN: shares standard output with the console
    std::size_t record_length = 0;
};

std::array<Channel, kChannelCount + 1>& table() {
    static std::array<Channel, kChannelCount + 1> channels;
    return channels;
}

// Frees the channel, keeping its block buffer and its names for the next open: the listing is
// reopened on the same channel, under the same name, for every row.
void release(Channel& c) {
    c.kind = ChannelKind::free;
    c.file = host::HostFile{};
    c.filled = 0;
    c.taken = 0;
    c.start = 0;
    c.block = kFirstBlock;
    c.end = false;
    c.ctrl_z = false;
    c.ahead = false;
    c.ahead_end = false;
    c.on_console = false;
    c.record_length = 0;
}

Channel& occupy(Channel& c, ChannelKind kind, host::HostFile file, const DosName& dos) {
    release(c);
    c.kind = kind;
    c.file = std::move(file);
    if (c.canonical != dos.canonical || c.host != dos.host) {
        c.canonical = dos.canonical;
        c.host = dos.host;
    }
    return c;
}

// The name rules of the name opened last: the listing is opened again for every row under the
// same name, which is then worked out only once.
const DosName& canonical_name_cached(const Text& name) {
    static Text last_name;
    static DosName last;
    static bool valid = false;
    if (!valid || name != last_name) {
        valid = false;
        last = canonical_name(name);
        last_name = name;
        valid = true;
    }
    return last;
}

// "C:\PB\FILECFG.PRO (/srv/dosemu/drive_c/PB/FILECFG.PRO): why".
Text failure(const Text& canonical, const host::HostName& name, const host::HostStatus& status) {
    return canonical + " (" + host::host_path_of(name) + "): " + host::reason(status);
}

char* block_buffer(Channel& c) {
    if (!c.buffer) c.buffer = std::make_unique_for_overwrite<char[]>(kLargestBlock);
    return c.buffer.get();
}

Channel& slot(int channel) {
    if (channel < 1 || channel > kChannelCount) raise_error(kBadFileNameOrNumber);
    return table()[static_cast<std::size_t>(channel)];
}

Channel& open_slot(int channel) {
    Channel& c = slot(channel);
    if (c.kind == ChannelKind::free) raise_error(kBadFileNameOrNumber);
    return c;
}

Channel& free_slot(int channel) {
    Channel& c = slot(channel);
    if (c.kind != ChannelKind::free) raise_error(kFileAlreadyOpen);
    return c;
}

bool sharing_refused(const host::HostStatus& status) {
    return status.extended == host::kDosSharingViolation ||
           status.extended == host::kDosLockViolation;
}

// The run error of a refused open, by the open's kind.
int open_error(const host::HostStatus& status, ChannelKind kind) {
    switch (status.error) {
        case host::kDosPathNotFound:
            return kPathNotFound;
        case host::kDosFileNotFound:
            return kFileNotFound;
        case host::kDosInvalidDrive:
            return kDeviceUnavailable;
        case host::kDosInvalidName:
            return kBadFileName;
        case host::kDosAccessDenied:
            if (sharing_refused(status)) return kPermissionDenied;
            if (status.extended == host::kDosCannotMake) return kTooManyFiles;
            return kPathFileAccessError;
        default:
            if (kind == ChannelKind::reading) return kFileNotFound;
            if (kind == ChannelKind::writing) return kTooManyFiles;
            return kPathFileAccessError;
    }
}

[[noreturn]] void raise_open_error(const host::HostStatus& status, ChannelKind kind,
                                   const Text& canonical, const host::HostName& name,
                                   Site where = here()) {
    if (status.error == host::kInterrupted) check_break();
    if (status.error == host::kDosInvalidDrive) {
        const char drive = name.drive;
        raise_error(kDeviceUnavailable,
                    Text("drive ") + drive + ": is not mapped; set TRAVEX_DRIVE_" + drive +
                        " to its Linux directory",
                    where);
    }
    raise_error(open_error(status, kind), failure(canonical, name, status), where);
}

[[noreturn]] void raise_transfer_error(const Channel& c, const host::HostStatus& status,
                                       Site where = here()) {
    if (status.error == host::kInterrupted) check_break();
    const Text why = failure(c.canonical, c.host, status);
    if (c.file.kind.device) raise_error(kDeviceIoError, why, where);
    if (sharing_refused(status)) raise_error(kPermissionDenied, why, where);
    if (status.error == host::kDosDiskFull) raise_error(kDiskFull, why, where);
    raise_error(kPathFileAccessError, why, where);
}

// A row read ahead that goes on past what was read: the file is opened again, as the row would
// have had it open, and the reading goes on from there.
void reopen_past_ahead(Channel& c) {
    c.ahead = false;
    if (c.ahead_end) {
        c.end = true;
        return;
    }
    host::HostFile file;
    const host::HostStatus status = host::open_existing(c.host, true, file);
    if (!status.ok()) raise_open_error(status, ChannelKind::reading, c.canonical, c.host);
    c.file = std::move(file);
}

void refill(Channel& c) {
    c.start += c.filled;
    c.taken = 0;
    c.filled = 0;
    check_break();
    if (c.ahead) {
        reopen_past_ahead(c);
        if (c.end) return;
    }
    const std::size_t want = c.file.kind.device ? 1 : std::min(c.block, g_read_limit);
    const host::HostStatus status =
        host::read_file(c.file, c.start, block_buffer(c), want, c.filled);
    if (!status.ok()) raise_transfer_error(c, status);
    if (c.filled == 0) c.end = true;
    c.block = std::min(c.block * 2, kLargestBlock);
}

// Looks at the next byte of data, reading a block when the buffer is used up; sets the end flag
// at the physical end and at a Ctrl-Z, which is never delivered.
bool peek(Channel& c, char& byte) {
    if (c.end) return false;
    if (c.taken == c.filled) refill(c);
    if (c.end) return false;
    byte = c.buffer[c.taken];
    if (byte == kCtrlZ) {
        c.end = true;
        c.ctrl_z = true;
        return false;
    }
    return true;
}

void write_out(Channel& c) {
    if (c.filled == 0) return;
    check_break();
    if (c.on_console) console().flush();  // what the console shows first comes first
    const host::HostStatus status = host::write_file(c.file, block_buffer(c), c.filled);
    c.filled = 0;  // on a failure the bytes of this write-out are lost
    if (!status.ok()) raise_transfer_error(c, status);
}

void put(Channel& c, std::string_view bytes) {
    if (c.kind != ChannelKind::writing) raise_error(kBadFileMode);
    char* buffer = block_buffer(c);
    while (!bytes.empty()) {
        const std::size_t n = std::min(kLargestBlock - c.filled, bytes.size());
        std::copy_n(bytes.data(), n, buffer + c.filled);
        c.filled += n;
        bytes.remove_prefix(n);
        if (c.filled == kLargestBlock || c.file.kind.device) write_out(c);
    }
}

Channel& reading_slot(int channel) {
    Channel& c = open_slot(channel);
    if (c.kind != ChannelKind::reading) raise_error(kBadFileMode);
    return c;
}

// Closes the channel's file and frees the slot; a page written to a temporary file replaces its
// destination only when `keep`.
void close_slot(Channel& c, bool keep) {
    if (c.kind == ChannelKind::free) return;
    // A page written in place (a device or a FIFO) gets what it was given even when the run fails.
    if (c.kind == ChannelKind::writing && (keep || !c.file.page.pending())) {
        try {
            write_out(c);
        } catch (const RunStop&) {
            host::close_file(c.file, false);
            release(c);
            if (keep) throw;
            return;
        }
    }
    const bool is_device = c.file.kind.device;
    const host::HostStatus status = host::close_file(c.file, keep);
    release(c);
    if (!status.ok() && keep) {
        if (status.error == host::kInterrupted) check_break();
        if (is_device) raise_error(kDeviceIoError);
        raise_error(status.error == host::kDosDiskFull ? kDiskFull : kPathFileAccessError);
    }
}

// The standard stream a device name stands for; false when the name is a file. A device that
// cannot be had, or one that only goes the other way (`wrong_way`), stops the run.
bool open_device(const DosName& dos, DeviceKind wrong_way, host::HostFile& file) {
    if (dos.device == DeviceKind::none) return false;
    if (dos.device == DeviceKind::unavailable) raise_error(kDeviceUnavailable);
    if (dos.device == wrong_way) raise_error(kBadFileMode);
    file = wrong_way == DeviceKind::keyboard ? host::standard_output() : host::standard_input();
    return true;
}

}  // namespace

void set_read_limit(std::size_t bytes) {
    g_read_limit = std::clamp<std::size_t>(bytes, 1, kLargestBlock);
}

bool TextReader::at_end() const {
    Channel& c = open_slot(channel);
    if (c.kind != ChannelKind::reading) raise_error(kBadFileMode);
    char byte = 0;
    return !peek(c, byte);
}

Text TextReader::read_line() const {
    Text line;
    read_line_into(line);
    return line;
}

void TextReader::read_line_into(Text& line) const {
    Channel& c = reading_slot(channel);
    check_break();
    char byte = 0;
    if (!peek(c, byte)) raise_error(kInputPastEnd);
    line.clear();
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
        if (stop != first) {
            text_append(line, std::string_view(first, static_cast<std::size_t>(stop - first)));
            c.taken += static_cast<std::size_t>(stop - first);
            continue;
        }
        ++c.taken;
        if (byte == '\n') return;
        if (byte == '\r') {
            if (peek(c, byte) && byte == '\n') ++c.taken;
            return;
        }
    }
}

std::uint64_t TextReader::bytes_after_data() const {
    Channel& c = reading_slot(channel);
    if (!c.ctrl_z) return 0;
    const std::uint64_t after = c.start + c.taken + 1;
    if (c.file.kind.seekable) {
        const std::uint64_t size = host::file_size(c.file);
        return size > after ? size - after : 0;
    }
    return c.filled - c.taken - 1;  // what a pipe or device gave beyond it in this block
}

std::uint64_t TextReader::position() const {
    const Channel& c = reading_slot(channel);
    return c.start + c.taken;
}

bool TextReader::can_seek() const {
    return reading_slot(channel).file.kind.seekable;
}

void TextReader::seek(std::uint64_t offset) const {
    Channel& c = reading_slot(channel);
    if (!c.file.kind.seekable) raise_error(kBadFileMode);
    c.start = offset;
    c.taken = 0;
    c.filled = 0;
    c.end = false;
    c.ctrl_z = false;
    c.ahead_end = false;
}

void TextWriter::write_open(std::string_view text) const {
    check_break();
    put(open_slot(channel), text);
}

void TextWriter::write_line(std::string_view text) const {
    check_break();
    Channel& c = open_slot(channel);
    put(c, text);
    put(c, "\r\n");
}

TextReader open_reader(int channel, const Text& name, bool deny_writes) {
    check_break();
    const DosName& dos = canonical_name_cached(name);
    Channel& c = free_slot(channel);
    host::HostFile file;
    if (!open_device(dos, DeviceKind::screen, file)) {
        const host::HostStatus status = host::open_existing(dos.host, deny_writes, file);
        if (!status.ok()) raise_open_error(status, ChannelKind::reading, dos.canonical, dos.host);
    }
    occupy(c, ChannelKind::reading, std::move(file), dos);
    return TextReader{channel};
}

bool read_ahead(const Text& name, const std::vector<std::uint64_t>& offsets) {
    const DosName& dos = canonical_name_cached(name);
    if (dos.device != DeviceKind::none || offsets.empty()) return false;
    std::vector<host::AheadRow> rows(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // Up to the next entry, with a first block's worth of it: the row reads its next line to
        // know where its description ends. The last row may run to the end of the file.
        const std::uint64_t want =
            i + 1 < offsets.size() ? offsets[i + 1] - offsets[i] + kFirstBlock : kLargestBlock;
        rows[i].offset = offsets[i];
        rows[i].length =
            static_cast<std::size_t>(std::min<std::uint64_t>({want, kLargestBlock, g_read_limit}));
    }
    return host::start_read_ahead(dos.host, std::move(rows));
}

void stop_reading_ahead() {
    host::stop_read_ahead();
}

TextReader open_reader_at(int channel, const Text& name, std::uint64_t offset) {
    check_break();
    const DosName& dos = canonical_name_cached(name);
    Channel& c = free_slot(channel);
    std::size_t got = 0;
    bool at_end = false;
    if (dos.device == DeviceKind::none &&
        host::take_read_ahead(dos.host, offset, block_buffer(c), got, at_end)) {
        occupy(c, ChannelKind::reading, host::HostFile{}, dos);
        c.file.kind.seekable = true;
        c.ahead = true;
        c.ahead_end = at_end;
        c.start = offset;
        c.filled = got;
        c.block = std::min(kFirstBlock * 2, kLargestBlock);
        return TextReader{channel};
    }
    const TextReader reader = open_reader(channel, name, true);
    if (reader.can_seek()) reader.seek(offset);
    return reader;
}

TextWriter open_writer(int channel, const Text& name) {
    check_break();
    DosName dos = canonical_name(name);
    Channel& c = free_slot(channel);
    host::HostFile file;
    if (!open_device(dos, DeviceKind::keyboard, file)) {
        host::FileIdentity identity;
        const bool exists = host::find_identity(dos.host, identity);
        for (const Channel& other : table()) {
            if (other.kind == ChannelKind::free || other.file.kind.device) continue;
            if (other.canonical == dos.canonical ||
                (exists && other.file.kind.identity == identity)) {
                raise_error(kFileAlreadyOpen, dos.canonical + ": the run has it open already");
            }
        }
        const host::HostStatus status = host::open_page(dos.host, file);
        if (!status.ok()) raise_open_error(status, ChannelKind::writing, dos.canonical, dos.host);
    }
    const bool on_console = dos.device != DeviceKind::none;
    occupy(c, ChannelKind::writing, std::move(file), dos).on_console = on_console;
    return TextWriter{channel};
}

void open_records(int channel, const Text& name, std::size_t length) {
    check_break();
    DosName dos = canonical_name(name);
    Channel& c = free_slot(channel);
    if (dos.device != DeviceKind::none) raise_error(kDeviceUnavailable);
    host::HostFile file;
    const host::HostStatus status = host::open_existing(dos.host, true, file);
    if (!status.ok()) raise_open_error(status, ChannelKind::records, dos.canonical, dos.host);
    occupy(c, ChannelKind::records, std::move(file), dos).record_length = length;
}

void close_channel(int channel) {
    close_slot(slot(channel), true);
}

void close_all(bool keep_pages) {
    std::optional<RunStop> failed;
    for (Channel& c : table()) {
        try {
            close_slot(c, keep_pages);
        } catch (const RunStop& stop) {
            if (!failed) failed = stop;
        }
    }
    host::stop_read_ahead();
    host::close_directories();
    if (failed) throw *failed;
}

ChannelKind channel_kind(int channel) {
    return open_slot(channel).kind;
}

std::uint64_t file_size(int channel) {
    return host::file_size(open_slot(channel).file);
}

std::size_t record_length(int channel) {
    return open_slot(channel).record_length;
}

std::size_t read_at(int channel, std::uint64_t offset, char* area, std::size_t length) {
    Channel& c = open_slot(channel);
    check_break();
    std::size_t total = 0;
    while (total < length) {
        std::size_t got = 0;
        const host::HostStatus status =
            host::read_file(c.file, offset + total, area + total, length - total, got);
        if (!status.ok()) raise_transfer_error(c, status);
        if (got == 0) break;
        total += got;
    }
    return total;
}

bool same_file(const Text& a, const Text& b) {
    const DosName first = canonical_name(a);
    const DosName second = canonical_name(b);
    if (first.device != DeviceKind::none || second.device != DeviceKind::none) return false;
    host::FileIdentity x, y;
    return host::find_identity(first.host, x) && host::find_identity(second.host, y) && x == y;
}

}  // namespace travex
