// An open host file as the readers and the page file hold it, and the plain transfers on it:
// positioned reads, whole writes and the close. The standard streams are host files too, never
// closed.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/fd.h"
#include "host/status.h"

namespace travex::host {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

inline FileIdentity identity_of(const struct stat& st) {
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

// What a regular file is at one moment: which file, how long, when last written and changed. A
// file written, truncated, renamed over or replaced in any way has another state.
struct FileState {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modified_s = 0, modified_ns = 0;
    std::int64_t changed_s = 0, changed_ns = 0;
    bool operator==(const FileState&) const = default;
};

inline FileState state_of(const struct stat& st) {
    return FileState{identity_of(st),
                     static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec),
                     static_cast<std::int64_t>(st.st_mtim.tv_nsec),
                     static_cast<std::int64_t>(st.st_ctim.tv_sec),
                     static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

// What a file is, as found when it was opened.
struct FileKind {
    bool device = false;    // a character device: unbuffered, its failures are device errors
    bool seekable = false;  // a regular file
    FileIdentity identity;
};

// A page being written to a temporary file, until it replaces its destination or is dropped.
struct PendingPage {
    Fd dir;                 // the destination's directory
    bool unnamed = false;   // an O_TMPFILE file: it has no name until the commit
    std::string temp_name;  // the named temporary file, when the file system has no O_TMPFILE
    std::string final_name;
    // The file the page replaces, open for reading, to compare the page with as it is written;
    // none when it could not be opened, and the page is then taken as changed.
    Fd replaced;
    bool pending() const { return unnamed || !temp_name.empty(); }
};

struct HostFile {
    Fd owned;  // empty for the standard streams
    int fd = -1;
    FileKind kind;
    PendingPage page;
};

HostFile standard_output();
HostFile standard_input();

// Reads at `offset` from the start of a regular file; other files read where they stand.
HostStatus read_file(HostFile& file, std::uint64_t offset, char* buffer, std::size_t size,
                     std::size_t& got);
// Writes all of `size` bytes or fails; a host that stops taking bytes is a full disk.
HostStatus write_file(HostFile& file, const char* data, std::size_t size);
// Whether two descriptors are open on the same file.
bool same_open_file(int a, int b);
// Whether the regular file `fd` holds `bytes` at `offset`.
bool holds_at(int fd, std::uint64_t offset, std::string_view bytes);
// Writes the first `bytes` bytes of the regular file `from` to `to`.
HostStatus copy_bytes(int from, HostFile& to, std::uint64_t bytes);
// The size of a regular file; 0 for anything else.
std::uint64_t file_size(const HostFile& file);
std::uint64_t file_size_of(int fd);
// Closes the file. A pending page replaces its destination when `keep`, else it is removed.
HostStatus close_file(HostFile& file, bool keep);

}  // namespace travex::host
