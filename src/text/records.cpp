/*
 * Opens an existing regular file on a channel and reads it by byte offset. The record length is
 * only kept with the channel: `read_at` does not use it, so the caller works out offsets and
 * lengths. The open has to come first, as the other calls look the channel up.
 */
#include "text/records.h"

#include "host/reading.h"
#include "text/channels.h"
#include "text/console.h"
#include "text/file_errors.h"
#include "text/run_stop.h"

namespace travex {

void open_records(int channel, const Text& name, std::size_t length) {
    open_records(channel, canonical_name(name), length);
}

void open_records(int channel, const DosName& dos, std::size_t length) {
    check_break();
    console().show();
    Channel& c = free_channel(channel);
    if (dos.device != DeviceKind::none) raise_error(kDeviceUnavailable);
    host::HostFile file;
    const host::HostStatus status = host::open_existing(dos.host, true, file);
    if (!status.ok()) raise_open_error(status, ChannelKind::records, dos.canonical, dos.host);
    // The kind is known only from the open file, and reads by offset need one that can seek.
    if (!file.kind.seekable) {
        raise_error(kPathFileAccessError,
                    failure(dos.canonical, dos.host,
                            host::status_of(host::kDosAccessDenied, host::kNotRegular)));
    }
    occupy(c, ChannelKind::records, std::move(file), dos).record_length = length;
}

std::size_t record_length(int channel) {
    return open_channel(channel).record_length;
}

std::uint64_t file_size(int channel) {
    return host::file_size(open_channel(channel).file);
}

std::size_t read_at(int channel, std::uint64_t offset, char* area, std::size_t length) {
    Channel& c = open_channel(channel);
    check_break();
    std::size_t total = 0;
    while (total < length) {
        std::size_t got = 0;
        const host::HostStatus status =
            host::read_file(c.file, offset + total, area + total, length - total, got);
        if (!status.ok()) raise_transfer_error(c, status);
        // The file ends here: 266 bytes asked for at offset 266 of a 400-byte file give 134, so
        // the caller has to look at the count.
        if (got == 0) break;
        total += got;
    }
    return total;
}

}  // namespace travex
