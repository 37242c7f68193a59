/*
 * Turns a pending signal into a thrown RunStop; with none pending it returns.
 */
#include "io/breaks.h"

#include "dos/run_stop.h"
#include "host/signals.h"

namespace travex {

void check_break() {
    if (const int signal_number = host::pending_signal(); signal_number != 0) {
        throw RunStop{EndKind::signal, 0, 0, signal_number, {}};
    }
}

}  // namespace travex
