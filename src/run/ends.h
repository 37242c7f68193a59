// How a run ends: the one place that reports each end ("Fatal error!", the error report,
// "*Break*"), waits for a key when a person sits at the console, says on standard error when the
// console could not be written, and picks the exit status. Every page the run did not commit has
// been rolled back by then, as its owner went.
#pragma once

#include "dos/run_stop.h"
#include "io/run_state.h"

namespace travex {

// Carries out the end; returns the exit status. An end by signal does not return.
int finish_run(RunState& run, RunStop stop);
// What an error or fatal end shows: the report on the console, the diagnostic on standard error.
// The board's run shows it for an area that failed and goes on.
void report_stop(Console& console, const RunStop& stop);

}  // namespace travex
