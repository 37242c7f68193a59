/*
 * Keeps one table of channels for the whole program and moves its slots between free and in use.
 * An opener takes a slot through free_channel, gets a host file from open_device or from the host,
 * and hands both to occupy. Closing goes through close_slot, which writes out what a page still
 * has buffered, closes the host file and frees the slot before it raises a failure, so a failed
 * close does not leave the channel occupied.
 */
#include "text/channels.h"

#include <array>
#include <optional>

#include "host/directories.h"
#include "host/page_file.h"
#include "text/page_writer.h"
#include "text/run_stop.h"

namespace travex {

namespace {

// One element more than there are channels, so that a channel number is its own index.
// channel_slot refuses 0, so element 0 stays free and the loops over the table pass it by.
std::array<Channel, kChannelCount + 1>& table() {
    static std::array<Channel, kChannelCount + 1> channels;
    return channels;
}

// Frees the channel, keeping its block buffer for the next open.
void release(Channel& c) {
    c.kind = ChannelKind::free;
    c.file = host::HostFile{};
    c.filled = 0;
    c.taken = 0;
    c.start = 0;
    c.end = false;
    c.ctrl_z = false;
    c.on_console = false;
    c.record_length = 0;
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
            // The page is dropped and the slot freed before the failure goes on; a later close_all
            // then finds nothing here to write again.
            host::close_file(c.file, false);
            release(c);
            if (keep) throw;
            return;
        }
    }
    // Has to be read before release() puts an empty file in its place.
    const bool is_device = c.file.kind.device;
    const host::HostStatus status = host::close_file(c.file, keep);
    release(c);
    if (!status.ok() && keep) {
        // An interrupted close may be the operator's break, so check_break gets the first chance
        // to stop the run; if it returns, the close is raised as an ordinary failure.
        if (status.error == host::kInterrupted) check_break();
        if (is_device) raise_error(kDeviceIoError);
        raise_error(status.error == host::kDosDiskFull ? kDiskFull : kPathFileAccessError);
    }
}

}  // namespace

Channel& channel_slot(int channel) {
    if (channel < 1 || channel > kChannelCount) raise_error(kBadFileNameOrNumber);
    return table()[static_cast<std::size_t>(channel)];
}

Channel& open_channel(int channel) {
    Channel& c = channel_slot(channel);
    if (c.kind == ChannelKind::free) raise_error(kBadFileNameOrNumber);
    return c;
}

Channel& free_channel(int channel) {
    Channel& c = channel_slot(channel);
    if (c.kind != ChannelKind::free) raise_error(kFileAlreadyOpen);
    return c;
}

// Does not test that the slot is free, so callers get it from free_channel first. The release
// clears the counters of the last use but keeps the buffer.
Channel& occupy(Channel& c, ChannelKind kind, host::HostFile file, const DosName& dos) {
    release(c);
    c.kind = kind;
    c.file = std::move(file);
    c.canonical = dos.canonical;
    c.host = dos.host;
    return c;
}

// The bytes start out uninitialised; only the first `filled` of them mean anything.
char* block_buffer(Channel& c) {
    if (!c.buffer) c.buffer = std::make_unique_for_overwrite<char[]>(kBlockSize);
    return c.buffer.get();
}

// The identity catches one file reached by two different names. With a null `identity` the
// canonical name alone decides.
bool file_is_open(const Text& canonical, const host::FileIdentity* identity) {
    for (const Channel& other : table()) {
        if (other.kind == ChannelKind::free || other.file.kind.device) continue;
        if (other.canonical == canonical ||
            (identity != nullptr && other.file.kind.identity == *identity)) {
            return true;
        }
    }
    return false;
}

bool open_device(const DosName& dos, DeviceKind wrong_way, host::HostFile& file) {
    if (dos.device == DeviceKind::none) return false;
    if (dos.device == DeviceKind::unavailable) raise_error(kDeviceUnavailable);
    if (dos.device == wrong_way) raise_error(kBadFileMode);
    // `wrong_way` also tells the direction: a reader passes the screen and gets standard input, a
    // writer passes the keyboard and gets standard output. CONS: passes for both.
    file = wrong_way == DeviceKind::keyboard ? host::standard_output() : host::standard_input();
    return true;
}

void close_channel(int channel) {
    close_slot(channel_slot(channel), true);
}

// A failure does not stop the loop: the remaining channels and the directories are still closed,
// and the first failure is the one raised. Without `keep_pages`, close_slot raises none.
void close_all(bool keep_pages) {
    std::optional<RunStop> failed;
    for (Channel& c : table()) {
        try {
            close_slot(c, keep_pages);
        } catch (const RunStop& stop) {
            if (!failed) failed = stop;
        }
    }
    host::close_directories();
    if (failed) throw *failed;
}

ChannelKind channel_kind(int channel) {
    return open_channel(channel).kind;
}

bool same_file(const DosName& first, const DosName& second) {
    host::FileIdentity x, y;
    return find_file(first, x) && find_file(second, y) && x == y;
}

bool find_file(const DosName& name, host::FileIdentity& identity) {
    return name.device == DeviceKind::none && host::find_identity(name.host, identity);
}

PageTarget page_target(const DosName& page) {
    PageTarget target;
    if (page.device != DeviceKind::none) return target;
    // A failed lookup may have filled some fields, so the target is reset to an empty path, as for
    // a device.
    if (!host::page_path(page.host, target.path, target.exists, target.identity).ok()) {
        target = PageTarget{};
    }
    return target;
}

}  // namespace travex
