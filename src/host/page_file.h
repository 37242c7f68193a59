// The page file: written to a temporary file beside its destination, which it replaces by a
// rename only when the run ends well; a character device or a FIFO is written in place.
#pragma once

#include "host/directories.h"
#include "host/host_file.h"

namespace travex::host {

// Opens the page for writing.
HostStatus open_page(const HostName& name, HostFile& file);
// Ends a pending page: it replaces its destination when `keep`, else it is removed.
HostStatus finish_page(HostFile& file, bool keep);

}  // namespace travex::host
