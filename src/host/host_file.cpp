/*
 * Moves bytes between memory and open descriptors, and turns errno into a `HostStatus` at the
 * point of failure. Regular files are read by position with `pread`, so the descriptor's own
 * offset plays no part in it, while writes go where the descriptor stands. `copy_bytes` sends its
 * output through `write_file` and so stops for a pending signal in the same way. `close_file`
 * leaves the fate of a pending page to `finish_page`.
 */
#include "host/host_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/page_commit.h"
#include "host/signals.h"

namespace travex::host {

// `owned` stays empty, so resetting this `HostFile` leaves the process's stream open.
HostFile standard_output() {
    HostFile file;
    file.fd = STDOUT_FILENO;
    file.kind.device = true;
    return file;
}

// Taken from `standard_output` for its `device` flag; `seekable` stays false, so `read_file` uses
// plain `read` and ignores the offset.
HostFile standard_input() {
    HostFile file = standard_output();
    file.fd = STDIN_FILENO;
    return file;
}

HostStatus read_file(HostFile& file, std::uint64_t offset, char* buffer, std::size_t size,
                     std::size_t& got) {
    got = 0;
    ssize_t n;
    do {
        n = file.kind.seekable ? pread(file.fd, buffer, size, static_cast<off_t>(offset))
                               : read(file.fd, buffer, size);
    } while (n < 0 && try_again());
    if (n < 0) return from_errno(errno, kDosReadFault);
    // Zero is success here and means the end of the file; a short count is passed on, not read
    // further.
    got = static_cast<std::size_t>(n);
    return {};
}

HostStatus write_file(HostFile& file, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(file.fd, data, size);
        if (n < 0 && try_again()) continue;
        if (n < 0) return from_errno(errno, kDosWriteFault);
        // Errno means nothing after a return of 0, so the cause is named outright; looping instead
        // might never end.
        if (n == 0) return status_of(kDosDiskFull, 0, ENOSPC);
        data += n;
        size -= static_cast<std::size_t>(n);
        // A pipe or device that took part of the bytes when a signal came in would otherwise be
        // waited on again, and the signal go unseen until its reader moved.
        if (size > 0 && pending_signal() != 0) return status_of(kInterrupted, 0, EINTR);
    }
    return {};
}

// Two hard links to one file count as the same, since only device and inode are compared; a failed
// `fstat` answers false.
bool same_open_file(int a, int b) {
    struct stat x {
    }, y{};
    return fstat(a, &x) == 0 && fstat(b, &y) == 0 && identity_of(x) == identity_of(y);
}

// Compares in blocks, 70000 bytes as 65536 and then 4464, and stops at the first difference. A
// file that ends early or cannot be read answers false, and empty `bytes` answer true without a
// read.
bool holds_at(int fd, std::uint64_t offset, std::string_view bytes) {
    char block[65536];
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t got = pread(fd, block, std::min(sizeof block, bytes.size() - at),
                                  static_cast<off_t>(offset + at));
        if (got < 0 && try_again()) continue;
        if (got <= 0 || std::memcmp(block, bytes.data() + at, static_cast<std::size_t>(got)) != 0) {
            return false;
        }
        at += static_cast<std::size_t>(got);
    }
    return true;
}

HostStatus copy_bytes(int from, HostFile& to, std::uint64_t bytes) {
    char block[65536];
    for (std::uint64_t at = 0; at < bytes;) {
        const ssize_t n = pread(from, block, std::min<std::uint64_t>(sizeof block, bytes - at),
                                static_cast<off_t>(at));
        if (n < 0 && try_again()) continue;
        if (n < 0) return from_errno(errno, kDosReadFault);
        if (n == 0) return status_of(kDosReadFault, 0, EIO);  // the old page shrank meanwhile
        if (HostStatus status = write_file(to, block, static_cast<std::size_t>(n)); !status.ok()) {
            return status;
        }
        // Advances by what was read, which `write_file` has by now written in full.
        at += static_cast<std::uint64_t>(n);
    }
    return {};
}

std::uint64_t file_size(const HostFile& file) {
    return file_size_of(file.fd);
}

std::uint64_t file_size_of(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

HostStatus close_file(HostFile& file, bool keep) {
    HostStatus status;
    if (file.page.pending()) status = finish_page(file, keep);
    // Dropping the old value releases `owned`, and leaves `fd` at -1 whether or not the commit
    // went well.
    file = HostFile{};
    return status;
}

}  // namespace travex::host
