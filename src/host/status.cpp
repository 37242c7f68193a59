#include "host/status.h"

#include <cerrno>

#include "host/signals.h"

namespace travex::host {

HostStatus from_errno(int err, int fallback) {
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

bool try_again() {
    return errno == EINTR && pending_signal() == 0;
}

}  // namespace travex::host
