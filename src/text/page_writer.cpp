/*
 * Gathers page text in the channel's block buffer and hands it to the host a block at a time.
 * Opening takes a free channel, writing fills that channel's buffer, and committing closes it. A
 * `TextWriter` holds just the channel number, so each write looks the channel up again, and the
 * buffer and its fill count belong to the channel.
 */
#include "text/page_writer.h"

#include <algorithm>

#include "host/page_file.h"
#include "text/console.h"
#include "text/file_errors.h"
#include "text/run_stop.h"

namespace travex {

namespace {

// Text longer than the room left is split: with 10 bytes free, a 25-byte text fills the block,
// which is sent, and the other 15 bytes start the next. A device gets its bytes at once.
void put(Channel& c, std::string_view bytes) {
    if (c.kind != ChannelKind::writing) raise_error(kBadFileMode);
    char* buffer = block_buffer(c);
    while (!bytes.empty()) {
        const std::size_t n = std::min(kBlockSize - c.filled, bytes.size());
        std::copy_n(bytes.data(), n, buffer + c.filled);
        c.filled += n;
        bytes.remove_prefix(n);
        if (c.filled == kBlockSize || c.file.kind.device) write_out(c);
    }
}

}  // namespace

void write_out(Channel& c) {
    if (c.filled == 0) return;
    check_break();
    // What the console shows first comes first, and a page that may keep the run waiting (a
    // FIFO, a device) finds the console up to date.
    if (c.on_console) console().flush();
    if (!c.file.kind.seekable) console().show();
    const host::HostStatus status = host::write_file(c.file, block_buffer(c), c.filled);
    // Emptied before the status is looked at, so that closing the channel after a failure does not
    // send the same bytes again.
    c.filled = 0;  // on a failure the bytes of this write-out are lost
    if (!status.ok()) raise_transfer_error(c, status);
}

void TextWriter::write_open(std::string_view text) const {
    check_break();
    put(open_channel(channel), text);
}

void TextWriter::write_line(std::string_view text) const {
    check_break();
    Channel& c = open_channel(channel);
    put(c, text);
    put(c, "\r\n");
}

TextWriter open_page(int channel, const Text& name) {
    return open_page(channel, canonical_name(name));
}

TextWriter open_page(int channel, const DosName& dos) {
    check_break();
    console().show();
    Channel& c = free_channel(channel);
    host::HostFile file;
    if (!open_device(dos, DeviceKind::keyboard, file)) {
        host::FileIdentity identity;
        // A page that is not there yet has no identity, so it can be compared by name only.
        const bool exists = host::find_identity(dos.host, identity);
        if (file_is_open(dos.canonical, exists ? &identity : nullptr)) {
            raise_error(kFileAlreadyOpen, dos.canonical + ": the run has it open already");
        }
        const host::HostStatus status = host::open_page(dos.host, file);
        if (!status.ok()) raise_open_error(status, ChannelKind::writing, dos.canonical, dos.host);
    }
    const bool on_console = dos.device != DeviceKind::none;
    // The channel is taken once the file is open, so a failed open leaves it free.
    occupy(c, ChannelKind::writing, std::move(file), dos).on_console = on_console;
    return TextWriter{channel};
}

bool remove_page(const DosName& name) {
    check_break();
    const PageTarget target = page_target(name);
    if (!target.exists) return false;
    const host::HostStatus status = host::remove_page(name.host);
    if (!status.ok()) raise_open_error(status, ChannelKind::writing, name.canonical, name.host);
    return true;
}

void commit_page(const TextWriter& page) {
    // Checked before the close, so that a channel of another kind stays open.
    if (open_channel(page.channel).kind != ChannelKind::writing) raise_error(kBadFileMode);
    close_channel(page.channel);
}

}  // namespace travex
