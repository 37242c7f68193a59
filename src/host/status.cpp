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
    status.system_error = err;
    return status;
}

std::string reason(const HostStatus& status) {
    if (status.extended == kDosLockViolation || status.extended == kDosSharingViolation) {
        return "locked by another program";
    }
    if (status.extended == kDosCannotMake) return "no room for a new file in its directory";
    if (status.extended == kNotAPage) {
        return "neither a file, a character device nor a FIFO, so no page";
    }
    if (status.extended == kNotRegular) return "not a regular file";
    if (status.extended == kNotDosName) {
        return "a part of it breaks the DOS name rules and no entry has it as typed";
    }
    if (status.system_error != 0) return std::strerror(status.system_error);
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

bool try_again() {
    return errno == EINTR && pending_signal() == 0;
}

}  // namespace travex::host
