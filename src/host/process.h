// The process as the host hands it over: arguments, environment, signals and the exit by signal.
// Break requests (SIGINT) and the ends from outside (SIGTERM, SIGHUP) are only recorded here; the
// run notices them at its next console write or file operation.
#pragma once

#include <string>
#include <vector>

namespace travex::host {

void set_arguments(int argc, char** argv);
// The arguments after the program name.
const std::vector<std::string>& arguments();

// The environment entries in order, each "NAME=value" as the host keeps it.
std::vector<std::string> environment_entries();

// Catches SIGINT, SIGTERM and SIGHUP, except those already ignored at start; ignores SIGPIPE.
void install_signal_handlers();
// The signal that came in and is not yet handled, 0 when none.
int pending_signal();
// Ends the process by the signal itself, with its default action.
[[noreturn]] void exit_by_signal(int signal_number);
[[noreturn]] void exit_with(int status);

void pause_briefly();

}  // namespace travex::host
