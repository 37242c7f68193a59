// The walk from a name to a host directory and entry, with the directories it opened kept until
// `close_directories`, and what the run asks of files and directories found so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_file.h"
#include "host/status.h"

namespace travex::host {

// A name as the name rules leave it: drive-lettered, host-absolute, or relative to the current
// directory, climbing `climb` levels into it first.
struct HostName {
    char drive = 0;  // 'A' to 'Z', or 0 for a host name
    bool absolute = false;
    int climb = 0;
    std::vector<std::string> parts;  // each already in its 8+3 form
    std::string typed_leaf;          // the last part as it was typed, case and length kept
    // The last part is a name the run made: it is that entry exactly, or none, and no name rule
    // or other spelling applies to it.
    bool exact_leaf = false;
    // For a name the operator typed (an option, PROBOARD): each part as typed. A typed part is
    // found first exactly as it stands, dot names included; one the DOS rules refuse
    // (`dos_refused`) only so. Empty for the names in records and listings.
    std::vector<std::string> typed;
    std::vector<bool> dos_refused;
    // The name of a page: a directory part the DOS rules cut is found as typed or in another
    // ASCII case only, never by its 8+3 form, so that a page never lands where it was not typed.
    bool page = false;
    bool operator==(const HostName&) const = default;
};

// A directory the walk reached: its descriptor, owned by the walk's cache, and its host path.
struct Dir {
    int fd = -1;
    std::string path;
};

// Where a name leads: the directory of its last component and that component's host name, or
// its 8+3 form when no entry matches.
struct Resolved {
    Dir dir;
    std::string leaf;
    bool exists = false;
};

// Walks every component but the last as a directory.
HostStatus walk_to_parent(const HostName& name, Dir& dir);
// Walks to the parent, then looks the last component up.
HostStatus resolve(const HostName& name, Resolved& out);
// The directory at a host path, opened once and then kept.
HostStatus directory_at(const std::string& path, Dir& dir);
std::string join(const std::string& dir, const std::string& leaf);

// The entries of the directory a name leads to, with `visible_entries`; fails when it is no
// directory or cannot be read.
HostStatus list_directory(const HostName& name, std::vector<std::string>& entries);
// The same, keeping the directory open in `dir` for `file_facts_at`.
HostStatus list_directory(const HostName& name, std::vector<std::string>& entries, Fd& dir);
// The host path a name leads to, as far as it exists, and with its other parts as they stand:
// for what the run tells the operator. Empty for a drive without its mapping.
std::string host_path_of(const HostName& name);

// The size and last change of an entry of an open directory, when it is a regular file.
struct FileFacts {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // seconds since 1970, UTC
};
bool file_facts_at(int dir_fd, const std::string& entry, FileFacts& facts);

// The Linux directory TRAVEX_DRIVE_<drive> names; empty when it is unset.
std::string drive_mapping(char drive);

// The identity of the file a name resolves to, when it exists.
bool find_identity(const HostName& name, FileIdentity& identity);

// Closes every directory the walk kept open: a run closes them at its end, and the board's run at
// the end of every area.
void close_directories();

// The current directory is read once, on first use, so that names relative to it are found
// again without asking the host on every open; `change_directory` moves it and forgets that.
bool change_directory(const std::string& path);

}  // namespace travex::host
