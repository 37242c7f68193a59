// What a refused open or a failed transfer is as a run error, by the host's DOS error and the
// kind of open, and the words that tell the operator which file failed and why.
#pragma once

#include "host/status.h"
#include "text/channels.h"
#include "text/run_stop.h"

namespace travex {

// "C:\PB\FILECFG.PRO (/srv/dosemu/drive_c/PB/FILECFG.PRO): why".
Text failure(const Text& canonical, const host::HostName& name, const host::HostStatus& status);

[[noreturn]] void raise_open_error(const host::HostStatus& status, ChannelKind kind,
                                   const Text& canonical, const host::HostName& name,
                                   Site where = here());
[[noreturn]] void raise_transfer_error(const Channel& c, const host::HostStatus& status,
                                       Site where = here());

}  // namespace travex
