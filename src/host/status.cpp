/*
 * Turns system errors into DOS statuses, and statuses into words for the operator. from_errno
 * keeps the errno beside the DOS code, and reason_text later picks the most telling source: the
 * extended error, then the errno, then the DOS code alone. try_again reads errno and the pending
 * signal, so it must directly follow the call that failed.
 */
#include "host/status.h"

#include <cerrno>
#include <cstring>

#include "host/signals.h"

namespace travex::host {

namespace {

struct ErrnoEntry {
    int err;
    HostStatus status;
};

// The one table from system errors to DOS errors.
constexpr ErrnoEntry kErrnoTable[] = {
    {ENOENT, {kDosFileNotFound}},     {ENOTDIR, {kDosPathNotFound}},
    {ELOOP, {kDosPathNotFound}},      {ENAMETOOLONG, {kDosPathNotFound}},
    {EACCES, {kDosAccessDenied}},     {EPERM, {kDosAccessDenied}},
    {EROFS, {kDosAccessDenied}},      {EISDIR, {kDosAccessDenied}},
    {ETXTBSY, {kDosAccessDenied}},    {EAGAIN, {kDosAccessDenied, kDosLockViolation}},
    {EMFILE, {kDosTooManyOpenFiles}}, {ENFILE, {kDosTooManyOpenFiles}},
    {ENOSPC, {kDosDiskFull}},         {EDQUOT, {kDosDiskFull}},
    {EFBIG, {kDosDiskFull}},          {EINTR, {kInterrupted}},
};

}  // namespace

HostStatus from_errno(int err, int fallback) {
    HostStatus status = status_of(fallback);
    for (const ErrnoEntry& entry : kErrnoTable) {
        if (entry.err == err) status = entry.status;
    }
    // Set after the loop, since a match replaces the whole status. EAGAIN gives error 5, extended
    // 33 and EAGAIN itself; EIO, not in the table, gives the fallback, extended 0 and EIO.
    status.system_error = err;
    return status;
}

namespace {

struct ExtendedReason {
    int extended;
    const char* text;
};

// The extended errors that say more than the system's own words.
constexpr ExtendedReason kExtendedReasons[] = {
    {kDosLockViolation, "locked by another program"},
    {kDosSharingViolation, "locked by another program"},
    {kDosCannotMake, "no room for a new file in its directory"},
    {kNotAPage, "neither a file, a character device nor a FIFO, so no page"},
    {kNotRegular, "not a regular file"},
    {kPipeRefused,
     "a FIFO or socket, which the board's run does not read, as it could wait on it for ever"},
    {kNotDosName, "a part of it breaks the DOS name rules and no entry has it as typed"},
};

// The words for a status, from the tables: never built from pieces, so that the program holds
// each text whole.
const char* reason_text(const HostStatus& status) {
    // An extended error of 0 matches no entry. A lock conflict is told here as a lock, even when
    // an errno came with it.
    for (const ExtendedReason& entry : kExtendedReasons) {
        if (entry.extended == status.extended) return entry.text;
    }
    if (status.system_error != 0) return std::strerror(status.system_error);
    // Reached by statuses made without an errno, such as open_existing's kDosFileNotFound, which
    // borrows the words of ENOENT.
    switch (status.error) {
        case kDosFileNotFound:
        case kDosPathNotFound:
            return std::strerror(ENOENT);
        case kDosAccessDenied:
            return std::strerror(EACCES);
        case kDosInvalidName:
            return "the name climbs above the root";
        default:
            return "refused";
    }
}

}  // namespace

std::string reason(const HostStatus& status) {
    return reason_text(status);
}

bool try_again() {
    // When a signal is pending, errno is still EINTR, so a caller that passes it to from_errno
    // answers kInterrupted.
    return errno == EINTR && pending_signal() == 0;
}

}  // namespace travex::host
