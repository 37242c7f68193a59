// Signals: a break (SIGINT) and the ends from outside (SIGTERM, SIGHUP) are only recorded here;
// the run notices them at its next console write or file operation and ends by the same signal.
#pragma once

namespace travex::host {

// Catches SIGINT, SIGTERM and SIGHUP, except those already ignored at start; ignores SIGPIPE.
void install_signal_handlers();
// The signal that came in and is not yet handled, 0 when none.
int pending_signal();
// Ends the process by the signal itself, with its default action.
[[noreturn]] void exit_by_signal(int signal_number);

}  // namespace travex::host
