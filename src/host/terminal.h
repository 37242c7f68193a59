// The console device on a Linux host: which standard streams are terminals, the screen width,
// raw writes to standard output and the one key press an error report may wait for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/fd.h"
#include "host/status.h"

namespace travex::host {

bool stdout_is_terminal();
bool stdin_is_terminal();
// Columns of the terminal on standard output, else standard error, else standard input; else 80.
int terminal_width();
// Writes every byte to standard output; the errno of a refused write, else 0. Once a signal the
// run ends by is pending, only what the stream takes at once is written, so that a console nobody
// reads cannot hold the end off.
int write_stdout(std::string_view bytes);
// Writes every byte to standard error, where the run's diagnostics and warnings go, as above.
int write_stderr(std::string_view bytes);
// Opens the run's log, `path` as typed, to add to its end (made, mode 0644, when it is not there).
HostStatus open_log(const std::string& path, Fd& log);
// Writes every byte to the log, as to standard error; the errno of a refused write, else 0.
int write_log(int log, std::string_view bytes);
// Milliseconds on a clock that only goes forward, for how often a terminal is written to.
std::int64_t milliseconds_now();
// Discards type-ahead and waits for one key, without echo; the terminal's settings are restored.
void wait_for_key();

}  // namespace travex::host
