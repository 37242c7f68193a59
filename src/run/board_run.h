// The whole file base in one run (-I): every area of FILECFG.PRO a visitor may see published as a
// board page beside the index, an area that fails reported and passed over, then the index of the
// areas that were published and the pages of their new and all files.
#pragma once

#include "dos/run_stop.h"
#include "io/run_state.h"
#include "run/command_line.h"

namespace travex {

// Normal when every area was published, partial when the index was written without some.
// Publishes only the areas a visitor of security level `level` could list.
// With `days` above 0, also the new files of that many days (new.htm), and all files (all.htm).
EndKind publish_board(RunState& run, const RunOptions& options, int code_page, int level, int days);

}  // namespace travex
