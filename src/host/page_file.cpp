#include "host/page_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "host/entry_lookup.h"
#include "host/signals.h"

namespace travex::host {

namespace {

// Where the new page goes and what it inherits from the page it replaces.
struct Destination {
    Dir dir;
    std::string leaf;
    std::optional<struct stat> replaced;
};

}  // namespace

std::string unique_name() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    return ".travex-" + std::to_string(getpid()) + "-" + std::to_string(nanoseconds) + ".tmp";
}

namespace {

HostStatus creation_error(int err) {
    if (err == ENOSPC || err == EDQUOT) return status_of(kDosAccessDenied, kDosCannotMake, err);
    if (err == ENOENT) return status_of(kDosPathNotFound, 0, err);
    return from_errno(err, kDosGeneralFailure);
}

HostFile pending_file(Fd fd, int dir_fd, const std::string& final_name) {
    HostFile file;
    file.fd = fd.get();
    file.owned = std::move(fd);
    file.kind.seekable = true;
    file.page.dir.reset(fcntl(dir_fd, F_DUPFD_CLOEXEC, 0));
    file.page.final_name = final_name;
    return file;
}

HostStatus open_in_place(const Resolved& at, const struct stat& st, HostFile& file) {
    Fd fd;
    do {
        fd.reset(openat(at.dir.fd, at.leaf.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    } while (!fd.valid() && try_again());
    if (!fd.valid()) return from_errno(errno, kDosGeneralFailure);
    file = HostFile{};
    file.fd = fd.get();
    file.owned = std::move(fd);
    file.kind.device = S_ISCHR(st.st_mode);
    file.kind.identity = identity_of(st);
    return {};
}

// The file a symbolic link finally names, as a directory and a name in it.
bool link_target(Walk& walk, const Dir& dir, const std::string& leaf, Dir& target_dir,
                 std::string& target) {
    char real[PATH_MAX];
    if (realpath(join(dir.path, leaf).c_str(), real) == nullptr) return false;
    const std::string path = real;
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    if (!directory_at(walk, parent, target_dir).ok()) return false;
    target = path.substr(slash + 1);
    return true;
}

// A symbolic link whose target does not exist: the target is created, as a shell redirection
// does, when its directory exists.
HostStatus dangling_target(Walk& walk, const Resolved& at, Destination& to) {
    char target[PATH_MAX];
    const ssize_t n = readlinkat(at.dir.fd, at.leaf.c_str(), target, sizeof target - 1);
    if (n <= 0) return status_of(kDosAccessDenied);
    const std::string path(target, static_cast<std::size_t>(n));
    const std::string full = path.front() == '/' ? path : join(at.dir.path, path);
    const std::size_t slash = full.rfind('/');
    to.leaf = full.substr(slash + 1);
    if (to.leaf.empty() || to.leaf == "." || to.leaf == "..") return status_of(kDosAccessDenied);
    if (!directory_at(walk, slash == 0 ? "/" : full.substr(0, slash), to.dir).ok()) {
        return status_of(kDosPathNotFound);
    }
    return {};
}

// An existing page is replaced where it really is.
HostStatus replacing(Walk& walk, const Resolved& at, const struct stat& st, Destination& to) {
    // The page is replaced by a rename, which the file's own mode would not stop: a page the run
    // may not write stays as it is.
    if (faccessat(at.dir.fd, at.leaf.c_str(), W_OK, AT_EACCESS) != 0) {
        return status_of(kDosAccessDenied, 0, errno);
    }
    to.replaced = st;
    struct stat link {};
    if (fstatat(at.dir.fd, at.leaf.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(link.st_mode)) {
        link_target(walk, at.dir, at.leaf, to.dir, to.leaf);
    }
    return {};
}

// What the page is now: a directory, a device or FIFO written in place, a page to replace, a
// dangling link, or nothing yet.
HostStatus plan_destination(Walk& walk, const Resolved& at, Destination& to, HostFile& file,
                            bool& in_place) {
    in_place = false;
    if (!at.exists) return {};
    struct stat st {};
    if (fstatat(at.dir.fd, at.leaf.c_str(), &st, 0) != 0) {
        if (errno == ELOOP) return status_of(kDosAccessDenied, 0, ELOOP);
        if (errno == ENOENT) return dangling_target(walk, at, to);
        return from_errno(errno, kDosGeneralFailure);
    }
    if (S_ISDIR(st.st_mode)) return status_of(kDosAccessDenied, 0, EISDIR);
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        return status_of(kDosAccessDenied, kNotAPage);  // a block device or socket stays as it is
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        in_place = true;
        return open_in_place(at, st, file);
    }
    return replacing(walk, at, st, to);
}

// Where the page goes in its directory: the entry it replaces, or the name it is created under.
HostStatus find_page(Walk& walk, const HostName& name, Resolved& at) {
    if (HostStatus status = walk_to_parent(walk, name, at.dir); !status.ok()) return status;
    at.exists = find_page_entry(at.dir.fd, name, at.leaf);
    if (!at.exists) at.leaf = name.typed_leaf.empty() ? name.parts.back() : name.typed_leaf;
    return {};
}

}  // namespace

HostStatus open_temporary(int dir_fd, TemporaryKind kind, const std::string& final_name,
                          HostFile& file) {
    if (kind == TemporaryKind::unnamed) {
        Fd fd(openat(dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666));
        if (!fd.valid()) return creation_error(errno);
        file = pending_file(std::move(fd), dir_fd, final_name);
        file.page.unnamed = true;
        return {};
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = unique_name();
        Fd fd(openat(dir_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (fd.valid()) {
            file = pending_file(std::move(fd), dir_fd, final_name);
            file.page.temp_name = name;
            return {};
        }
        if (errno != EEXIST) return creation_error(errno);
    }
    return status_of(kDosAccessDenied);
}

HostStatus page_path(Walk& walk, const HostName& name, std::string& path, bool& exists,
                     FileState& state, bool& in_place) {
    Resolved at;
    if (HostStatus status = find_page(walk, name, at); !status.ok()) return status;
    path = join(at.dir.path, at.leaf);
    struct stat st {};
    exists = at.exists && fstatat(at.dir.fd, at.leaf.c_str(), &st, 0) == 0;
    if (exists) state = state_of(st);
    in_place = exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
    return {};
}

HostStatus open_page(Walk& walk, const HostName& name, HostFile& file) {
    Resolved at;
    if (HostStatus status = find_page(walk, name, at); !status.ok()) return status;
    Destination to{at.dir, at.leaf, std::nullopt};
    bool in_place = false;
    if (HostStatus status = plan_destination(walk, at, to, file, in_place);
        !status.ok() || in_place) {
        return status;
    }
    HostStatus status = open_temporary(to.dir.fd, TemporaryKind::unnamed, to.leaf, file);
    if (const int err = status.system_error;
        !status.ok() && (err == EOPNOTSUPP || err == EISDIR || err == EINVAL)) {
        status = open_temporary(to.dir.fd, TemporaryKind::named, to.leaf, file);  // no O_TMPFILE
    }
    if (!status.ok()) return status;
    struct stat st {};
    if (to.replaced) {
        // As cp -p and sed -i do: an owner the host will not give is passed over.
        (void)!fchown(file.fd, to.replaced->st_uid, to.replaced->st_gid);
        fchmod(file.fd, to.replaced->st_mode & 07777);
        file.kind.identity = identity_of(*to.replaced);
        file.page.replaced.reset(
            openat(to.dir.fd, to.leaf.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
    } else if (fstat(file.fd, &st) == 0) {
        file.kind.identity = identity_of(st);
    }
    return {};
}

}  // namespace travex::host
