// Signals: a break (SIGINT) and every other signal that would end the process and can be caught
// (SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGXCPU, the user and real-time signals, ...) are only
// recorded here; the run notices them at its next console write or file operation, cleans up and
// ends by the same signal.
#pragma once

namespace travex::host {

// Catches every such signal, except those already ignored at start. SIGPIPE is ignored, so a
// closed pipe is a failed write; SIGXFSZ too, so an exceeded file-size limit is a full disk.
void install_signal_handlers();
// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the run opens
// takes the number of a standard stream; true when standard output was one of them.
bool open_missing_standard_streams();
// The signal that came in and is not yet handled, 0 when none.
int pending_signal();
// Ends the process by the signal itself, with its default action.
[[noreturn]] void exit_by_signal(int signal_number);

}  // namespace travex::host
