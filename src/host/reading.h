// Opening an existing file for reading, with the DOS sharing that keeps writers out while it is
// open; the file found last is remembered so that the listing's reopen for every row is cheap.
#pragma once

#include "host/directories.h"
#include "host/host_file.h"

namespace travex::host {

// Opens an existing file read-only; `deny_writes` takes a shared lock that no writer may hold.
HostStatus open_existing(const HostName& name, bool deny_writes, HostFile& file);

// Takes the shared lock that keeps writers out of an open regular file.
HostStatus deny_writes_on(int fd);

}  // namespace travex::host
