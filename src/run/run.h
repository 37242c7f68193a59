// The run from the command line to the closed page: the phases in their fixed order, the files
// they hold on channels 1 and 2, and the console line around each phase.
#pragma once

#include "text/run_stop.h"

namespace travex {

// Returns at the normal end and at the usage stop; every other end is a thrown RunStop.
EndKind run();

}  // namespace travex
