// What a refused open or a failed transfer is as a run error, by the host's DOS error and the
// kind of open, and the words that tell the operator which file failed and why.
#pragma once

#include "dos/dos_name.h"
#include "dos/run_stop.h"
#include "host/status.h"
#include "io/run_state.h"

namespace travex {

enum class OpenKind { reading, writing, records };

// "C:\PB\FILECFG.PRO (/srv/dosemu/drive_c/PB/FILECFG.PRO): why".
Text failure(RunState& run, const DosName& name, const host::HostStatus& status);

// `hint`, when not empty, says after the reason of a file or directory not found what to look at
// ("PROBOARD=C:\PB").
[[noreturn]] void raise_open_error(RunState& run, const host::HostStatus& status, OpenKind kind,
                                   const DosName& name, Site where = here(),
                                   const Text& hint = Text());
// A read or write on an open file that failed; `device` for a character device.
[[noreturn]] void raise_transfer_error(RunState& run, const host::HostStatus& status,
                                       const DosName& name, bool device, Site where = here());

}  // namespace travex
