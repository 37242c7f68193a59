#include "host/status.h"

#include <cerrno>
#include <cstring>

#include "host/signals.h"

namespace travex::host {

namespace {

HostStatus table_entry(int err, int fallback) {
    switch (err) {
        case ENOENT:
            return status_of(kDosFileNotFound);
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return status_of(kDosPathNotFound);
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return status_of(kDosAccessDenied);
        case EAGAIN:
            return status_of(kDosAccessDenied, kDosLockViolation);
        case EMFILE:
        case ENFILE:
            return status_of(kDosTooManyOpenFiles);
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return status_of(kDosDiskFull);
        case EINTR:
            return status_of(kInterrupted);
        default:
            return status_of(fallback);
    }
}

}  // namespace

HostStatus from_errno(int err, int fallback) {
    HostStatus status = table_entry(err, fallback);
    status.system_error = err;
    return status;
}

std::string reason(const HostStatus& status) {
    if (status.extended == kDosLockViolation || status.extended == kDosSharingViolation) {
        return "locked by another program";
    }
    if (status.extended == kDosCannotMake) return "no room for a new file in its directory";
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
