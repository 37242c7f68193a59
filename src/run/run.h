// The run from the command line to the closed page: the phases in their fixed order, the files
// they hold on channels 1 and 2, and the console line around each phase.
#pragma once

namespace travex {

// Never returns: every way the run ends is a thrown RunStop for `finish_run`.
[[noreturn]] void run();

}  // namespace travex
