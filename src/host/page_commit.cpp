#include "host/page_commit.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/page_file.h"
#include "host/signals.h"

namespace travex::host {

namespace {

// Gives an unnamed file a unique name in its directory: through /proc, which needs no privilege,
// else by AT_EMPTY_PATH, which needs some.
bool link_unnamed(const HostFile& file, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = unique_name();
        const int dir = file.page.dir.get();
        if (linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno == EEXIST) continue;
        if (linkat(file.fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// Whether the page as written is byte for byte the regular file it would replace.
bool same_as_replaced(const HostFile& file) {
    const PendingPage& page = file.page;
    struct stat written {
    }, old{};
    if (fstat(file.fd, &written) != 0 ||
        fstatat(page.dir.get(), page.final_name.c_str(), &old, 0) != 0 || !S_ISREG(old.st_mode) ||
        written.st_size != old.st_size) {
        return false;
    }
    Fd replaced(openat(page.dir.get(), page.final_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!replaced.valid()) return false;
    constexpr std::size_t kChunk = 65536;
    std::vector<char> ours(kChunk), theirs(kChunk);
    for (off_t at = 0; at < written.st_size;) {
        const ssize_t a = pread(file.fd, ours.data(), kChunk, at);
        const ssize_t b = pread(replaced.get(), theirs.data(), kChunk, at);
        if (a <= 0 || a != b ||
            std::memcmp(ours.data(), theirs.data(), static_cast<std::size_t>(a)) != 0) {
            return false;
        }
        at += a;
    }
    return true;
}

}  // namespace

HostStatus finish_page(HostFile& file, bool keep) {
    HostStatus status;
    PendingPage& page = file.page;
    // A page that came out as it was stays as it was, inode and times included, so that web
    // caches and mirrors see no change.
    if (keep && same_as_replaced(file)) {
        file.owned.reset();
        if (!page.temp_name.empty()) unlinkat(page.dir.get(), page.temp_name.c_str(), 0);
        page = PendingPage{};
        return pending_signal() != 0 ? status_of(kInterrupted) : status;
    }
    if (keep && fsync(file.fd) != 0) {
        status = from_errno(errno, kDosWriteFault);
        keep = false;
    }
    if (keep && page.unnamed && !link_unnamed(file, page.temp_name)) {
        status = from_errno(errno, kDosWriteFault);
        keep = false;
    }
    file.owned.reset();
    // The last moment a break can still keep the old page.
    if (keep && pending_signal() != 0) {
        status = status_of(kInterrupted);
        keep = false;
    }
    if (keep && renameat(page.dir.get(), page.temp_name.c_str(), page.dir.get(),
                         page.final_name.c_str()) != 0) {
        status = from_errno(errno, kDosWriteFault);
        keep = false;
    }
    if (!keep && !page.temp_name.empty()) unlinkat(page.dir.get(), page.temp_name.c_str(), 0);
    page = PendingPage{};
    return status;
}

HostStatus prepare_page(HostFile& file, Fd& dir, PreparedPage& out) {
    PendingPage& page = file.page;
    out = PreparedPage{page.dir.get(), {}, page.final_name};
    HostStatus status;
    if (same_as_replaced(file)) {
        if (!page.temp_name.empty()) unlinkat(page.dir.get(), page.temp_name.c_str(), 0);
    } else if (page.unnamed && !link_unnamed(file, page.temp_name)) {
        status = from_errno(errno, kDosWriteFault);
    } else {
        out.temp_name = page.temp_name;
    }
    file.owned.reset();
    dir = std::move(page.dir);
    page = PendingPage{};
    return status;
}

HostStatus put_in_place(const PreparedPage& page) {
    if (page.temp_name.empty()) return {};
    if (renameat(page.dir, page.temp_name.c_str(), page.dir, page.final_name.c_str()) != 0) {
        return from_errno(errno, kDosWriteFault);
    }
    return {};
}

void drop_prepared(const PreparedPage& page) {
    if (!page.temp_name.empty()) unlinkat(page.dir, page.temp_name.c_str(), 0);
}

HostStatus sync_file_system(int fd) {
    if (syncfs(fd) != 0) return from_errno(errno, kDosWriteFault);
    return {};
}

HostStatus sync_directory(int fd) {
    if (fsync(fd) != 0 && errno != EINVAL) return from_errno(errno, kDosWriteFault);
    return {};
}

}  // namespace travex::host
