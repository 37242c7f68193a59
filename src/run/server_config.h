// What a web server needs to serve the board as the run would publish it now: the lines of its
// site's configuration for nginx or Apache, printed on standard output; nothing is written and
// no lock is taken.
#pragma once

#include <map>
#include <string>

#include "io/run_state.h"
#include "run/command_line.h"
#include "run/download_links.h"
#include "run/ends.h"

namespace travex {

// The lines for `server` ("nginx" or "apache") of the site in the Linux directory `site`: its
// root, its state directory kept from visitors, no listing of any directory, compression, and
// with a base URL `base` a mapping of each directory of `links` under it; without one the links
// in "files/" are followed. An area whose names no configuration can hold is left out, and
// named on standard error.
std::string server_config_text(RunState& run, const std::string& server, const std::string& site,
                               const Text& base, const std::map<long, AreaLink>& links);

// The configuration of the board of the index of `options`, for `options.server_config`.
EndKind print_server_config(RunState& run, const RunOptions& options, int level);

}  // namespace travex
