/*
 * Looks entries up by name, reads regular files whole or at an offset, and appends to state files.
 * A whole read has a fixed order: the state found by name goes to open_whole, read_next is called
 * until it answers 0, and unchanged_since_read then compares the open file's state with the one
 * found. The lookups by name follow links; the open for adding refuses one.
 */
#include "host/regular_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace travex::host {

EntryKind entry_kind_at(int dir, const std::string& entry, FileState& state) {
    struct stat st {};
    if (fstatat(dir, entry.c_str(), &st, 0) != 0) return EntryKind::none;
    if (!S_ISREG(st.st_mode)) return EntryKind::other;
    state = state_of(st);
    return EntryKind::regular;
}

bool regular_state_at(int dir, const std::string& entry, FileState& state) {
    return entry_kind_at(dir, entry, state) == EntryKind::regular;
}

constexpr std::size_t kBlock = 1u << 20;

bool entry_state_at(int dir, const std::string& entry, FileState& state, bool& in_place) {
    struct stat st {};
    if (fstatat(dir, entry.c_str(), &st, 0) != 0) return false;
    state = state_of(st);
    in_place = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
    return true;
}

bool open_whole(int dir, const std::string& entry, const FileState& state, WholeRead& read) {
    read.file = Fd(openat(dir, entry.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!read.file.valid()) return false;
    read.state = state;
    read.left = state.size + 1;
    // A file of one block is read in one call: there is nothing to read ahead of.
    if (state.size > kBlock) posix_fadvise(read.file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

long read_next(WholeRead& read, std::vector<char>& block) {
    if (block.size() < kBlock) block.resize(kBlock);
    for (;;) {
        const ssize_t n =
            ::read(read.file.get(), block.data(), std::min<std::uint64_t>(block.size(), read.left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // A file found with 10 bytes starts with `left` at 11. A read of 10 leaves 1, and the next
        // call asks for that one byte: 0 is the end, while 1 brings `left` to 0 and the answer to
        // -1, as the file grew.
        read.left -= static_cast<std::uint64_t>(n);
        return read.left == 0 ? -1 : static_cast<long>(n);
    }
}

bool unchanged_since_read(const WholeRead& read) {
    FileState after;
    return state_now(read.file.get(), after) && after == read.state;
}

bool read_all_at(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
    while (size > 0) {
        // pread may give fewer bytes than asked, so the loop goes on from where it stopped. 0
        // means the file ended too early; `buffer` may then be partly filled.
        const ssize_t n = pread(fd, buffer, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool state_now(int fd, FileState& state) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    state = state_of(st);
    return true;
}

std::uint64_t directory_number(int dir) {
    struct stat st {};
    if (fstat(dir, &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_dev) * 0x9E3779B97F4A7C15ull ^
           static_cast<std::uint64_t>(st.st_ino);
}

HostStatus open_state_for_adding(int state, const char* name, Fd& file) {
    file.reset(openat(state, name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    return file.valid() ? HostStatus{} : from_errno(errno, kDosAccessDenied);
}

HostStatus add_bytes(int fd, std::string_view bytes) {
    for (std::string_view rest = bytes; !rest.empty();) {
        const ssize_t n = write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as ENOSPC, which the status table turns into
        // kDosDiskFull rather than the fallback. What was written before a failure stays in the
        // file.
        if (n <= 0) return from_errno(n < 0 ? errno : ENOSPC, kDosWriteFault);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace travex::host
