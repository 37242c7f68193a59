// The page file: written to a temporary file in its destination's directory, which replaces the
// destination by a rename only when the run ends well; a character device or a FIFO is written
// in place.
//
// The temporary file has no name at all (O_TMPFILE) until the commit links it under a unique
// name and renames that over the page, so a run killed in any way leaves nothing behind. Where the
// file system has no O_TMPFILE, it is a named ".travex-PID-N.tmp", removed at every end but a kill.
#pragma once

#include <string>

#include "host/directories.h"
#include "host/host_file.h"

namespace travex::host {

enum class TemporaryKind { unnamed, named };

// A name for a temporary file, ".travex-PID-N.tmp": unique among the names one process makes, as
// the clock moves on between two of them; a name that exists already is tried again.
std::string unique_name();

// Opens the page for writing. A replaced page keeps its mode and, where the host allows, its owner
// and group; a dangling symbolic link stays a link and its target is created.
HostStatus open_page(Walk& walk, const HostName& name, HostFile& file);
// The host path the page `name` would be written to: the file it replaces, or the one it
// creates; and when that exists, the state of the file it finally names, and whether that is a
// FIFO or character device, which is written where it stands.
HostStatus page_path(Walk& walk, const HostName& name, std::string& path, bool& exists,
                     FileState& state, bool& in_place);
// Opens a temporary file of that kind in `dir_fd`, to become `final_name` there at the commit.
HostStatus open_temporary(int dir_fd, TemporaryKind kind, const std::string& final_name,
                          HostFile& file);
}  // namespace travex::host
