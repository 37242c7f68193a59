// The end of a page file's writing: its commit, a rename over its destination after one sync;
// or, for the board's one commit, the page left under a temporary name in its directory until
// every page of the run is written, then synced with the rest and put in place in order.
#pragma once

#include <string>

#include "host/fd.h"
#include "host/host_file.h"
#include "host/status.h"

namespace travex::host {

// Ends a pending page: it replaces its destination when `keep`, else it is dropped. A signal the
// run ends by that is pending at the commit keeps the old page too (kInterrupted).
HostStatus finish_page(HostFile& file, bool keep);

// A page written out and waiting in its directory under a temporary name.
struct PreparedPage {
    int dir = -1;           // the destination's directory, held by the set of prepared pages
    std::string temp_name;  // empty when the page needs no rename
    std::string final_name;
};
// Ends a pending page's writing without a sync or rename: `dir` takes over its directory.
HostStatus prepare_page(HostFile& file, Fd& dir, PreparedPage& out);
// A link to `target`, made in `dir` under a temporary name, to be put in place as `leaf` like a
// page.
HostStatus prepare_link(int dir, const std::string& target, const std::string& leaf,
                        PreparedPage& out);
// Renames a prepared page over its destination; one without a temporary name needs nothing.
HostStatus put_in_place(const PreparedPage& page);
// Removes a prepared page's temporary file.
void drop_prepared(const PreparedPage& page);
// Writes every file of the file system `fd` is on to the disk; and one directory's entries.
HostStatus sync_file_system(int fd);
HostStatus sync_directory(int fd);

}  // namespace travex::host
