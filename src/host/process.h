// The process as the host hands it over: its arguments and its environment, and the short pause
// before the key wait.
#pragma once

#include <string>
#include <vector>

namespace travex::host {

void set_arguments(int argc, char** argv);
// The arguments after the program name.
const std::vector<std::string>& arguments();

// The environment entries in order, each "NAME=value" as the host keeps it.
std::vector<std::string> environment_entries();

void pause_briefly();

}  // namespace travex::host
