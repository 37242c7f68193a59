// Opening an existing file for reading, with the DOS sharing that keeps writers out while it is
// open, and the state of a file that tells whether it changed since it was read.
#pragma once

#include "host/directories.h"
#include "host/host_file.h"

namespace travex::host {

// Opens an existing file read-only; `deny_writes` takes a shared lock that no writer may hold.
// With `refuse_pipes` the open does not wait for a writer, and a FIFO or socket is refused
// (kPipeRefused).
HostStatus open_existing(Walk& walk, const HostName& name, bool deny_writes, HostFile& file,
                         bool refuse_pipes = false);

// Takes the shared lock that keeps writers out of an open regular file.
HostStatus deny_writes_on(int fd);

// The state of an open regular file; false for anything else, which has no state to compare.
bool state_of(const HostFile& file, FileState& state);
// The state of the regular file a name leads to, walked from its start again once `walk` has let
// go of every directory it kept, so that a directory renamed or a file replaced since is seen as
// such.
bool find_state_afresh(Walk& walk, const HostName& name, FileState& state);

}  // namespace travex::host
