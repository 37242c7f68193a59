// What every Linux command answers: --help and --version, on standard output with LF line ends
// and status 0, before anything else is read or written.
#pragma once

#include <string>
#include <vector>

#include "text/text.h"

namespace travex {

enum class InfoRequest { none, help, version };

// The first argument that is exactly "--help" or "--version", wherever it stands.
InfoRequest info_request(const std::vector<std::string>& arguments);
Text info_text(InfoRequest request);

}  // namespace travex
