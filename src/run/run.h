// The run from the command line to the committed page: the phases in their fixed order and the
// console line around each phase.
#pragma once

#include <string>
#include <vector>

#include "dos/run_stop.h"
#include "io/run_state.h"

namespace travex {

// Returns at the normal end and at the usage stop; every other end is a thrown RunStop.
EndKind run(RunState& state, const std::vector<std::string>& arguments);

}  // namespace travex
