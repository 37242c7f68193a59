// How a run ends: the one place that reports each end ("Fatal error!", the error report,
// "*Break*"), closes every channel, keeping the page only at a normal end, waits for a key when a
// person sits at the console, and picks the exit status.
#pragma once

#include "text/run_stop.h"

namespace travex {

// Carries out the end; returns the exit status. An end by signal does not return.
int finish_run(RunStop stop);
// What an error or fatal end shows: the report on the console, the diagnostic on standard error.
// The board's run shows it for an area that failed and goes on.
void report_stop(const RunStop& stop);

}  // namespace travex
