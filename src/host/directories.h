// The walk from a name to a host directory and entry, with the directories it opened kept by the
// run's `Walk` until it forgets them, and what the run asks of files and directories found so.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_name.h"
#include "host/fd.h"
#include "host/host_file.h"
#include "host/status.h"

namespace travex::host {

// The directories a run's lookups opened, kept so that the next name in them is found without
// opening them again, each directory part a walk went through and the directory it found, and the
// current directory, read once. The run forgets them at its end, the board's run at the end of
// every area, and a walk that finds many kept starts afresh.
struct Walk {
    std::map<std::string, Fd> open;
    std::map<std::string, std::string> through;  // a part in a directory, as walked: where to
    std::optional<std::string> cwd;
    void forget() {
        open.clear();
        through.clear();
    }
};

// A directory the walk reached: its descriptor, owned by the walk, and its host path.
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
HostStatus walk_to_parent(Walk& walk, const HostName& name, Dir& dir);
// Walks to the parent, then looks the last component up.
HostStatus resolve(Walk& walk, const HostName& name, Resolved& out);
// The directory at a host path, opened once and then kept.
HostStatus directory_at(Walk& walk, const std::string& path, Dir& dir);
std::string join(const std::string& dir, const std::string& leaf);

// The directory a name leads to, opened into `dir`, for its entries to be looked up in;
// fails when it is no directory or cannot be opened.
HostStatus open_directory(Walk& walk, const HostName& name, Fd& dir);
// The host path a name leads to, as far as it exists, and with its other parts as they stand:
// for what the run tells the operator. Empty for a drive without its mapping.
std::string host_path_of(Walk& walk, const HostName& name);

// The Linux directory TRAVEX_DRIVE_<drive> names; empty when it is unset.
std::string drive_mapping(char drive);

// The identity of the file a name resolves to, when it exists.
bool find_identity(Walk& walk, const HostName& name, FileIdentity& identity);

}  // namespace travex::host
