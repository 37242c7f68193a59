#include "host/reading.h"

#include <fcntl.h>

#include <cerrno>

namespace travex::host {

namespace {

// The file read last, as it was found. The listing is opened again for every row; while its name
// and starting point stay the same, that costs one openat, with no walk and no fstat.
struct LastFound {
    bool valid = false;
    unsigned generation = 0;  // of the directory cache that holds `at.dir`
    HostName name;
    std::string root;
    Resolved at;
    FileKind kind;
};

LastFound& last_found() {
    static LastFound last;
    return last;
}

// Opens a found file read-only; `known` tells what the file was when it was opened before.
HostStatus open_read_only(const Resolved& at, bool deny_writes, HostFile& file,
                          const FileKind* known = nullptr) {
    Fd fd;
    do {
        fd.reset(openat(at.dir.fd, at.leaf.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    } while (!fd.valid() && try_again());
    if (!fd.valid()) return from_errno(errno, kDosGeneralFailure);
    FileKind kind;
    if (known != nullptr) {
        kind = *known;
    } else {
        struct stat st {};
        if (fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) {
            return status_of(kDosAccessDenied, 0, EISDIR);
        }
        kind.device = S_ISCHR(st.st_mode);
        kind.seekable = S_ISREG(st.st_mode);
        kind.identity = identity_of(st);
    }
    if (deny_writes && kind.seekable) {
        if (HostStatus status = deny_writes_on(fd.get()); !status.ok()) return status;
    }
    file = HostFile{};
    file.fd = fd.get();
    file.owned = std::move(fd);
    file.kind = kind;
    return {};
}

}  // namespace

HostStatus deny_writes_on(int fd) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES)) {
        return status_of(kDosAccessDenied, kDosLockViolation);
    }
    return {};
}

HostStatus open_existing(const HostName& name, bool deny_writes, HostFile& file) {
    LastFound& last = last_found();
    if (last.valid && last.generation == directory_generation() && last.name == name &&
        starts_from(name, last.root)) {
        HostStatus status = open_read_only(last.at, deny_writes, file, &last.kind);
        if (status.error != kDosFileNotFound) return status;
        last.valid = false;
    }
    Resolved at;
    if (HostStatus status = resolve(name, at); !status.ok()) return status;
    if (!at.exists) return status_of(kDosFileNotFound);
    HostStatus status = open_read_only(at, deny_writes, file);
    if (status.ok()) {
        last.valid = true;
        last.generation = directory_generation();
        last.name = name;
        last.root = root_of(name);
        last.at = at;
        last.kind = file.kind;
    }
    return status;
}

}  // namespace travex::host
