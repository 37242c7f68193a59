/*
 * Turns a finished temporary file into the page at its destination, at once or in two stages.
 * finish_page takes a single page through sync, link, close and rename. For a set, prepare_page
 * and prepare_link leave entries under temporary names, which put_in_place or drop_prepared
 * settles later. Those renames do no syncing, so to survive a crash they need sync_file_system
 * before them and sync_directory after.
 */
#include "host/page_commit.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/page_file.h"
#include "host/signals.h"

namespace travex::host {

namespace {

// Gives an unnamed file a unique name in its directory: through /proc, which needs no privilege,
// else by AT_EMPTY_PATH, which needs some.
bool link_unnamed(const HostFile& file, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
    // A name already taken costs one round, as the next takes a new one from the clock. On failure
    // errno is still that of the last linkat, and the callers build their status from it.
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

}  // namespace

HostStatus finish_page(HostFile& file, bool keep) {
    HostStatus status;
    PendingPage& page = file.page;
    // Synced before the rename, or a crash could leave the destination naming a page whose bytes
    // never reached the disk. A failure here or below clears `keep`, which skips the remaining
    // commit steps.
    if (keep && fsync(file.fd) != 0) {
        status = from_errno(errno, kDosWriteFault);
        keep = false;
    }
    if (keep && page.unnamed && !link_unnamed(file, page.temp_name)) {
        status = from_errno(errno, kDosWriteFault);
        keep = false;
    }
    // Closed only after the link, which is made through this descriptor; an unnamed file never
    // linked disappears with it.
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
    // Closes the directory too, so it has to follow the rename and the removal.
    page = PendingPage{};
    return status;
}

HostStatus prepare_page(HostFile& file, Fd& dir, PreparedPage& out) {
    PendingPage& page = file.page;
    out = PreparedPage{page.dir.get(), {}, page.final_name};
    HostStatus status;
    if (page.unnamed && !link_unnamed(file, page.temp_name)) {
        status = from_errno(errno, kDosWriteFault);
    } else {
        // Set only on success: after a failed link it stays empty, and put_in_place and
        // drop_prepared pass the page over.
        out.temp_name = page.temp_name;
    }
    file.owned.reset();
    // The move keeps the descriptor's number, so `out.dir` stays usable for as long as `dir` holds
    // it open.
    dir = std::move(page.dir);
    page = PendingPage{};
    return status;
}

HostStatus prepare_link(int dir, const std::string& target, const std::string& leaf,
                        PreparedPage& out) {
    // symlinkat fails on an existing name, so replacing `leaf` takes a temporary link and a later
    // rename.
    const std::string temp = unique_name();
    if (symlinkat(target.c_str(), dir, temp.c_str()) != 0) {
        return from_errno(errno, kDosAccessDenied);
    }
    out = PreparedPage{dir, temp, leaf};
    return {};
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
    // EINVAL means the file system cannot sync a directory, which counts as success.
    if (fsync(fd) != 0 && errno != EINVAL) return from_errno(errno, kDosWriteFault);
    return {};
}

}  // namespace travex::host
