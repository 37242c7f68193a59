// What the host says of a name: the path it leads to, for what the run tells the operator, the
// file it names and where a page of that name would be written.
#pragma once

#include <string>

#include "dos/dos_name.h"
#include "host/host_file.h"
#include "io/run_state.h"

namespace travex {

// The standard stream a device name stands for; false when the name is a file. A device that
// cannot be had, or one that only goes the other way (`wrong_way`, the keyboard for a page, the
// screen for a reader), stops the run.
bool open_device(const DosName& name, DeviceKind wrong_way, host::HostFile& file);

// The Linux path a name leads to, as far as it exists; for a device, what it stands for.
Text host_path(RunState& run, const DosName& name);
// "C:\PB\FILECFG.PRO (/srv/dosemu/drive_c/PB/FILECFG.PRO)": the name, as typed when the operator
// typed it, and where it leads, when that reads otherwise.
Text described(RunState& run, const DosName& name);

// The host file a name leads to, when it exists.
bool find_file(RunState& run, const DosName& name, host::FileIdentity& identity);
// Whether two names lead to the same host file; false when either does not exist.
bool same_file(RunState& run, const DosName& a, const DosName& b);

// Where a page would be written: the host path of the file it replaces or creates, and whether
// that exists, with its state. Two pages are one file when either matches.
struct PageTarget {
    std::string path;
    bool exists = false;
    host::FileState state;  // which file, how long, when last written and changed
    bool in_place = false;  // a FIFO or character device, written where it stands
};
PageTarget page_target(RunState& run, const DosName& page);

// The state of the regular file `name` leads to now, looked up from the start with nothing kept
// from earlier lookups; false when it leads to none.
bool file_state(RunState& run, const DosName& name, host::FileState& out);

}  // namespace travex
