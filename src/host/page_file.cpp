#include "host/page_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace travex::host {

namespace {

// Where the new page goes and what it inherits from the page it replaces.
struct Destination {
    Dir dir;
    std::string leaf;
    std::optional<mode_t> mode;
    FileIdentity identity;
};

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
bool link_target(const Dir& dir, const std::string& leaf, Dir& target_dir, std::string& target) {
    char real[PATH_MAX];
    if (realpath(join(dir.path, leaf).c_str(), real) == nullptr) return false;
    const std::string path = real;
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    if (!directory_at(parent, target_dir).ok()) return false;
    target = path.substr(slash + 1);
    return true;
}

// An existing page is replaced where it really is, keeping its mode.
HostStatus replacing(const Resolved& at, const struct stat& st, Destination& to) {
    // The page is replaced by a rename, which the file's own mode would not stop: a page the run
    // may not write stays as it is.
    if (faccessat(at.dir.fd, at.leaf.c_str(), W_OK, AT_EACCESS) != 0) {
        return status_of(kDosAccessDenied);
    }
    to.mode = st.st_mode & 07777;
    to.identity = identity_of(st);
    struct stat link {};
    if (fstatat(at.dir.fd, at.leaf.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(link.st_mode)) {
        link_target(at.dir, at.leaf, to.dir, to.leaf);
    }
    return {};
}

HostStatus create_temporary(const Destination& to, HostFile& file) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            ".travex-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
        Fd fd(openat(to.dir.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                     0666));
        if (fd.valid()) {
            file = HostFile{};
            file.fd = fd.get();
            file.owned = std::move(fd);
            file.page.dir.reset(fcntl(to.dir.fd, F_DUPFD_CLOEXEC, 0));
            file.page.temp_name = name;
            file.page.final_name = to.leaf;
            return {};
        }
        if (errno == EEXIST) continue;
        if (errno == ENOSPC || errno == EDQUOT) return status_of(kDosAccessDenied, kDosCannotMake);
        if (errno == ENOENT) return status_of(kDosPathNotFound);
        return from_errno(errno, kDosGeneralFailure);
    }
    return status_of(kDosAccessDenied);
}

}  // namespace

HostStatus open_page(const HostName& name, HostFile& file) {
    Resolved at;
    if (HostStatus status = walk_to_parent(name, at.dir); !status.ok()) return status;
    at.exists = find_page_entry(at.dir.fd, name, at.leaf);
    if (!at.exists) at.leaf = name.typed_leaf.empty() ? name.parts.back() : name.typed_leaf;
    Destination to{at.dir, at.leaf, std::nullopt, {}};
    struct stat st {};
    if (at.exists && fstatat(at.dir.fd, at.leaf.c_str(), &st, 0) == 0) {
        if (S_ISDIR(st.st_mode)) return status_of(kDosAccessDenied);
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return open_in_place(at, st, file);
        if (HostStatus status = replacing(at, st, to); !status.ok()) return status;
    }
    if (HostStatus status = create_temporary(to, file); !status.ok()) return status;
    if (to.mode) fchmod(file.fd, *to.mode);
    if (at.exists) {
        file.kind.identity = to.identity;
    } else if (fstat(file.fd, &st) == 0) {
        file.kind.identity = identity_of(st);
    }
    file.kind.seekable = true;
    return {};
}

HostStatus finish_page(HostFile& file, bool keep) {
    HostStatus status;
    PendingPage& page = file.page;
    if (keep && fsync(file.fd) != 0) {
        status = from_errno(errno, kDosWriteFault);
        keep = false;
    }
    file.owned.reset();
    if (keep && renameat(page.dir.get(), page.temp_name.c_str(), page.dir.get(),
                         page.final_name.c_str()) != 0) {
        status = from_errno(errno, kDosWriteFault);
        keep = false;
    }
    if (!keep) unlinkat(page.dir.get(), page.temp_name.c_str(), 0);
    page = PendingPage{};
    return status;
}

}  // namespace travex::host
