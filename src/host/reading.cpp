/*
 * Opens an existing file in the directory its name is walked to, settles from the open descriptor
 * what it is and, on request, locks a regular one against writers. The caller's HostFile is
 * written only once every check has passed, so a refusal leaves it as it was. The two state
 * functions serve a later comparison, one from the open descriptor and one from the name walked
 * anew.
 */
#include "host/reading.h"

#include <fcntl.h>

#include <cerrno>

namespace travex::host {

HostStatus deny_writes_on(int fd) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    // The zeroed start and length cover the whole file, however far it grows. F_OFD_SETLK answers
    // at once instead of waiting, and only a conflicting lock is an error: when locking fails for
    // another reason, the file is read without it.
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES)) {
        return status_of(kDosAccessDenied, kDosLockViolation);
    }
    return {};
}

HostStatus open_existing(Walk& walk, const HostName& name, bool deny_writes, HostFile& file,
                         bool refuse_pipes) {
    Resolved at;
    if (HostStatus status = resolve(walk, name, at); !status.ok()) return status;
    if (!at.exists) return status_of(kDosFileNotFound);
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (refuse_pipes ? O_NONBLOCK : 0);
    Fd fd;
    do {
        fd.reset(openat(at.dir.fd, at.leaf.c_str(), flags));
    } while (!fd.valid() && try_again());
    if (!fd.valid() && refuse_pipes && errno == ENXIO) {  // a socket
        return status_of(kDosAccessDenied, kPipeRefused);
    }
    if (!fd.valid()) return from_errno(errno, kDosGeneralFailure);
    struct stat st {};
    if (fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return status_of(kDosAccessDenied, 0, EISDIR);
    }
    if (refuse_pipes && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        return status_of(kDosAccessDenied, kPipeRefused);
    }
    // A device is read as it always is, waiting for its bytes.
    if (refuse_pipes && fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        return from_errno(errno, kDosGeneralFailure);
    }
    FileKind kind;
    kind.device = S_ISCHR(st.st_mode);
    kind.seekable = S_ISREG(st.st_mode);
    kind.identity = identity_of(st);
    if (deny_writes && kind.seekable) {
        if (HostStatus status = deny_writes_on(fd.get()); !status.ok()) return status;
    }
    file = HostFile{};
    // The number is taken before the move hands the descriptor to `owned`.
    file.fd = fd.get();
    file.owned = std::move(fd);
    file.kind = kind;
    return {};
}

bool state_of(const HostFile& file, FileState& state) {
    struct stat st {};
    if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    state = state_of(st);
    return true;
}

bool find_state_afresh(Walk& walk, const HostName& name, FileState& state) {
    walk.forget();
    Resolved at;
    if (!resolve(walk, name, at).ok() || !at.exists) return false;
    struct stat st {};
    if (fstatat(at.dir.fd, at.leaf.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
    state = state_of(st);
    return true;
}

}  // namespace travex::host
