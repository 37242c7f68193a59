// The command line's Linux words, which the DOS command tail knows nothing of: --quiet, --log
// and its file, --server-config and its server, and what looks like a long option mistyped.
#pragma once

#include <string>
#include <vector>

#include "run/command_line.h"

namespace travex {

// The arguments without --log and its file (--log FILE or --log=FILE) and --server-config and
// its server, which go into `options`: the file's name is no part of the command tail, where a
// blank and a "-" in it would read as an option.
std::vector<std::string> take_log_option(const std::vector<std::string>& arguments,
                                         RunOptions& options);
// --quiet, and a word for standard error of each other word that begins with "--".
void judge_long_options(const std::vector<std::string>& arguments, RunOptions& options);

}  // namespace travex
