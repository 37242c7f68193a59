#include "host/host_file.h"

#include <unistd.h>

#include <cerrno>

#include "host/page_commit.h"
#include "host/signals.h"

namespace travex::host {

HostFile standard_output() {
    HostFile file;
    file.fd = STDOUT_FILENO;
    file.kind.device = true;
    return file;
}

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
    got = static_cast<std::size_t>(n);
    return {};
}

HostStatus write_file(HostFile& file, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(file.fd, data, size);
        if (n < 0 && try_again()) continue;
        if (n < 0) return from_errno(errno, kDosWriteFault);
        if (n == 0) return status_of(kDosDiskFull, 0, ENOSPC);
        data += n;
        size -= static_cast<std::size_t>(n);
        // A pipe or device that took part of the bytes when a signal came in would otherwise be
        // waited on again, and the signal go unseen until its reader moved.
        if (size > 0 && pending_signal() != 0) return status_of(kInterrupted, 0, EINTR);
    }
    return {};
}

std::uint64_t file_size(const HostFile& file) {
    struct stat st {};
    return fstat(file.fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

HostStatus close_file(HostFile& file, bool keep) {
    HostStatus status;
    if (file.page.pending()) status = finish_page(file, keep);
    file = HostFile{};
    return status;
}

}  // namespace travex::host
