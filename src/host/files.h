// DOS file services on a Linux host: names found component by component, opens with DOS sharing,
// reads and writes, and the page written to a temporary file that replaces the destination only
// when the run ends well. Everything here answers in DOS error codes; run errors are not known
// here.
//
// A component is looked up in a host directory in this order:
//   1. an entry whose name is byte for byte the component;
//   2. else an entry equal to it ignoring ASCII case;
//   3. else an entry whose own 8+3 form (`dos_form`) equals it, or, in a directory search,
//      matches it as a DOS wildcard pattern.
// Where several entries match at one step, the lowest in byte order wins. Entries whose names
// begin with "." never match: that is the hidden attribute on Linux. `find_entry` is the one
// function that does this, for opening, creating and the directory search alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace travex::host {

inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidDrive = 15;
inline constexpr int kDosWriteFault = 29;
inline constexpr int kDosReadFault = 30;
inline constexpr int kDosGeneralFailure = 31;
inline constexpr int kDosSharingViolation = 32;
inline constexpr int kDosLockViolation = 33;
inline constexpr int kDosDiskFull = 39;
inline constexpr int kDosCannotMake = 82;
inline constexpr int kDosInvalidName = 123;
inline constexpr int kInterrupted = 1000;  // a signal the run ends by came in; not a DOS code

struct HostStatus {
    int error = 0;     // 0 for success
    int extended = 0;  // the extended error: a sharing or lock violation behind an access denial
    bool ok() const { return error == 0; }
};

// A name as the name rules leave it: drive-lettered, host-absolute, or relative to the current
// directory, climbing `climb` levels into it first.
struct HostName {
    char drive = 0;  // 'A' to 'Z', or 0 for a host name
    bool absolute = false;
    int climb = 0;
    std::vector<std::string> parts;  // each already in its 8+3 form
    bool operator==(const HostName&) const = default;
};

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct HostFile {
    int fd = -1;
    bool device = false;    // a character device: unbuffered, its failures are device errors
    bool seekable = false;  // a regular file
    bool owned = true;      // false for the standard streams, which are never closed
    FileIdentity identity;
    int temp_dir_fd = -1;  // while a page is written to a temporary file: its directory
    std::string temp_name;
    std::string final_name;
};

// The 8+3 form of one name component: upper-cased, up to 8 characters, then "." and up to 3 of
// extension, characters past the eighth of a dotless base becoming the extension. Empty when the
// component breaks the rules: a control character or one of "+,:;<=>[]| and the double quote, a
// "*" or "?" (unless `wildcards`), a leading ".", or a second ".".
std::string dos_form(std::string_view component, bool wildcards = false);

// Whether `name`, an 8+3 form, matches the DOS wildcard pattern, also an 8+3 form.
bool wildcard_match(std::string_view pattern, std::string_view name);

// Looks `component` up in the directory `dir_fd` in the order above; the entry's host name.
bool find_entry(int dir_fd, std::string_view component, bool wildcards, std::string& found);

// Opens an existing file read-only; `deny_writes` takes a shared lock that no writer may hold.
HostStatus open_existing(const HostName& name, bool deny_writes, HostFile& file);
// Opens the page for writing: a temporary file beside the destination, or the destination itself
// when that is a character device or a FIFO.
HostStatus open_page(const HostName& name, HostFile& file);
// The identity of the file a name resolves to, when it exists.
bool find_identity(const HostName& name, FileIdentity& identity);
HostFile standard_output();
HostFile standard_input();

// Reads at `offset` from the start of a regular file; other files read where they stand.
HostStatus read_file(HostFile& file, std::uint64_t offset, char* buffer, std::size_t size,
                     std::size_t& got);
// Writes all of `size` bytes or fails; a host that stops taking bytes is a full disk.
HostStatus write_file(HostFile& file, const char* data, std::size_t size);
// Closes the file. A temporary page replaces its destination when `keep`, else it is removed.
HostStatus close_file(HostFile& file, bool keep);

// The current directory is read once, on first use, so that names relative to it are found
// again without asking the host on every open; `change_directory` moves it and forgets that.
bool change_directory(const std::string& path);

// The 8+3 name of the first entry of the current directory that the pattern finds, else empty.
std::string find_first(std::string_view pattern);

}  // namespace travex::host
