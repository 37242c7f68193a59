/*
 * A record file is opened once, checked to be a regular file, and then read at byte offsets.
 * `read_at` does not consult `record_length`, so callers work out the offset of a record
 * themselves.
 */
#include "io/records.h"

#include "dos/run_stop.h"
#include "host/reading.h"
#include "io/breaks.h"
#include "io/file_errors.h"

namespace travex {

RecordFile open_records(RunState& run, const DosName& dos, std::size_t length, const Text& hint) {
    check_break();
    run.console.show();
    if (dos.device != DeviceKind::none) raise_error(kDeviceUnavailable);
    RecordFile records;
    const host::HostStatus status = host::open_existing(run.walk, dos.host, true, records.file);
    if (!status.ok()) raise_open_error(run, status, OpenKind::records, dos, here(), hint);
    if (!records.file.kind.seekable) {
        // The open itself succeeded, so a refusal status is made here to give the message its
        // reason.
        raise_error(kPathFileAccessError,
                    failure(run, dos, host::status_of(host::kDosAccessDenied, host::kNotRegular)));
    }
    records.run = &run;
    records.name = dos;
    records.record_length = length;
    return records;
}

std::uint64_t RecordFile::size() const {
    return host::file_size(file);
}

std::size_t RecordFile::read_at(std::uint64_t offset, char* area, std::size_t length) {
    check_break();
    std::size_t total = 0;
    while (total < length) {
        std::size_t got = 0;
        const host::HostStatus status =
            host::read_file(file, offset + total, area + total, length - total, got);
        if (!status.ok()) raise_transfer_error(*run, status, name, false);
        // The end of the file gives a short count, not an error: 100 bytes asked at offset 950 of
        // a 1000-byte file return 50.
        if (got == 0) break;
        total += got;
    }
    return total;
}

}  // namespace travex
