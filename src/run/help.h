// What every Linux command answers: --help and --version, on standard output with LF line ends
// and status 0, before anything else is read or written; status 1, with the reason on standard
// error, when standard output cannot take them.
#pragma once

#include <string>
#include <vector>

#include "dos/text.h"

namespace travex {

enum class InfoRequest { none, help, version };

// The first argument that is exactly "--help" or "--version", wherever it stands.
InfoRequest info_request(const std::vector<std::string>& arguments);
Text info_text(InfoRequest request);
// The command's forms, as the help's usage lines give them.
std::vector<Text> usage_forms();
// Writes the answer; the exit status. `stdout_closed`: the program was started without one.
int answer_info(InfoRequest request, bool stdout_closed);

}  // namespace travex
