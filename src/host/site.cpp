/*
 * Holds the directory a run publishes into: opens and locks it, lists and cleans its entries, and
 * keeps the state files below it. open_parent gives the descriptor that lock_directory locks and
 * the entry calls work from; open_state_directory gives the one that map_state_file and
 * write_state_file take their names in. The lock must come before the sweep, since a temporary
 * name does not tell a killed run's file from a live run's.
 */
#include "host/site.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "host/page_file.h"
#include "host/signals.h"

namespace travex::host {

namespace {

// ".travex-" digits "-" digits ".tmp", as `unique_name` makes them.
bool is_temporary_name(std::string_view name) {
    constexpr std::string_view kHead = ".travex-", kTail = ".tmp";
    // The name must be longer than head and tail together, so that at least one character is left
    // between them: ".travex-.tmp" has exactly 12 and is refused.
    if (name.size() <= kHead.size() + kTail.size() || !name.starts_with(kHead) ||
        !name.ends_with(kTail)) {
        return false;
    }
    name = name.substr(kHead.size(), name.size() - kHead.size() - kTail.size());
    const std::size_t dash = name.find('-');
    // ".travex-12-3.tmp" leaves "12-3", with the dash at 2 and digits on both sides. "12-3-4"
    // fails below, as its second dash is no digit.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i != dash && (name[i] < '0' || name[i] > '9')) return false;
    }
    return true;
}

}  // namespace

HostStatus open_parent(Walk& walk, const HostName& name, Fd& dir) {
    Dir parent;
    if (HostStatus status = walk_to_parent(walk, name, parent); !status.ok()) return status;
    // Opening "." anew gives the caller an open file description of its own, which is what flock
    // ties the lock to.
    dir.reset(openat(parent.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return from_errno(errno, kDosPathNotFound);
    return {};
}

HostStatus lock_directory(int dir, int seconds) {
    const timespec step{0, 100'000'000};
    // `waited` counts steps of 100 ms, not the clock. With `seconds` 1 the lock is tried at 0, 100
    // and so on to 1000, eleven times with ten sleeps between; with 0 it is tried once.
    for (long waited = 0;; waited += 100) {
        if (flock(dir, LOCK_EX | LOCK_NB) == 0) return {};
        if (errno != EWOULDBLOCK && errno != EINTR) return from_errno(errno, kDosAccessDenied);
        if (pending_signal() != 0) return status_of(kInterrupted);
        if (waited >= seconds * 1000L) return status_of(kDosAccessDenied, kDosLockViolation);
        nanosleep(&step, nullptr);
    }
}

void sweep_temporaries(int dir, std::vector<DirEntry>& entries) {
    // The unlink is the last condition, so an entry leaves the list only when its file was really
    // removed; one that could not be stays listed.
    std::erase_if(entries, [dir](const DirEntry& entry) {
        struct stat st {};
        return is_temporary_name(entry.leaf) &&
               fstatat(dir, entry.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && st.st_uid == geteuid() &&
               unlinkat(dir, entry.leaf.c_str(), 0) == 0;
    });
}

std::vector<DirEntry> list_entries(int dir) {
    std::vector<DirEntry> entries;
    // closedir closes the descriptor it was given, so the listing gets one of its own and `dir`
    // stays open, its read position untouched.
    const int list_fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0) return entries;
    DIR* listing = fdopendir(list_fd);
    if (listing == nullptr) {
        close(list_fd);
        return entries;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string_view leaf = entry->d_name;
        if (leaf == "." || leaf == "..") continue;
        // The entry's type as the directory gives it; a stat only where the file system does not.
        if (entry->d_type != DT_UNKNOWN) {
            entries.push_back(DirEntry{std::string(leaf), entry->d_type == DT_REG,
                                       entry->d_type == DT_DIR, entry->d_type == DT_LNK});
            continue;
        }
        struct stat st {};
        const bool known = fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        // An entry that cannot be looked at is still listed, with all three kinds false.
        entries.push_back(DirEntry{std::string(leaf), known && S_ISREG(st.st_mode),
                                   known && S_ISDIR(st.st_mode), known && S_ISLNK(st.st_mode)});
    }
    closedir(listing);
    return entries;
}

bool has_entry(int dir, std::string_view leaf) {
    struct stat st {};
    return fstatat(dir, std::string(leaf).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

HostStatus remove_leaf(int dir, std::string_view leaf) {
    // The NUL is refused because c_str() would end the name there, and "a\0b" would remove "a".
    if (leaf.empty() || leaf.front() == '.' || leaf.find('/') != std::string_view::npos ||
        leaf.find('\0') != std::string_view::npos) {
        return status_of(kDosInvalidName);
    }
    if (unlinkat(dir, std::string(leaf).c_str(), 0) != 0 && errno != ENOENT) {
        return from_errno(errno, kDosAccessDenied);
    }
    return {};
}

HostStatus open_state_directory(int dir, bool create, Fd& state) {
    // EEXIST does not say what is there; the open below settles that, as it takes only a directory
    // that is no link.
    if (create && mkdirat(dir, kStateDirectory, 0700) != 0 && errno != EEXIST) {
        return from_errno(errno, kDosAccessDenied);
    }
    state.reset(openat(dir, kStateDirectory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!state.valid()) return from_errno(errno, kDosPathNotFound);
    return {};
}

HostStatus open_links_directory(int dir, const char* name, bool create, Fd& links) {
    if (create && mkdirat(dir, name, 0755) != 0 && errno != EEXIST) {
        return from_errno(errno, kDosAccessDenied);
    }
    links.reset(openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (links.valid()) return {};
    if (errno == ENOENT) return status_of(kDosPathNotFound);
    // ELOOP here means that the name is a link, so it is reported as ENOTDIR. from_errno would
    // turn ENOTDIR into kDosPathNotFound, which is kept for a missing folder.
    return status_of(kDosAccessDenied, 0, errno == ELOOP ? ENOTDIR : errno);
}

bool read_link(int dir, const std::string& leaf, std::string& target) {
    char buffer[4096];
    const ssize_t size = readlinkat(dir, leaf.c_str(), buffer, sizeof buffer);
    // readlinkat cuts a long target without a word, so a full buffer may be a cut one and is
    // refused: 4095 bytes is the longest target taken.
    if (size < 0 || static_cast<std::size_t>(size) == sizeof buffer) return false;
    target.assign(buffer, static_cast<std::size_t>(size));
    return true;
}

void remove_if_empty(int dir, const std::string& leaf) {
    unlinkat(dir, leaf.c_str(), AT_REMOVEDIR);
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) munmap(data_, size_);
}

bool map_state_file(int state, const char* name, MappedFile& file) {
    const Fd fd(openat(state, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // mmap refuses a length of 0, so an empty file succeeds without a mapping and bytes() is
    // empty.
    if (st.st_size == 0) return true;
    void* data =
        mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (data == MAP_FAILED) return false;
    madvise(data, static_cast<std::size_t>(st.st_size), MADV_SEQUENTIAL);
    file.data_ = static_cast<char*>(data);
    file.size_ = static_cast<std::size_t>(st.st_size);
    return true;
}

HostStatus write_state_file(int state, const char* name, std::string_view bytes) {
    const std::string temp = unique_name();
    Fd file(
        openat(state, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) return from_errno(errno, kDosAccessDenied);
    for (std::string_view rest = bytes; !rest.empty();) {
        const ssize_t n = write(file.get(), rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            unlinkat(state, temp.c_str(), 0);
            return from_errno(err, kDosWriteFault);
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // The sync comes before the rename, so that `name` never leads to bytes not yet written out. A
    // mapping of the replaced file keeps showing the old bytes. errno is saved below because
    // unlinkat may change it.
    if (fsync(file.get()) != 0 || renameat(state, temp.c_str(), state, name) != 0) {
        const int err = errno;
        unlinkat(state, temp.c_str(), 0);
        return from_errno(err, kDosWriteFault);
    }
    return {};
}

}  // namespace travex::host
