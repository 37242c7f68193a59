// The break: a signal the run ends by, noticed at the next console write or file operation and
// raised there as a stop.
#pragma once

namespace travex {

// Raises the pending break as a stop when one has come in.
void check_break();

}  // namespace travex
