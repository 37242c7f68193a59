// Shared by the fuzz targets: a scratch directory made current once per process, and the run's
// stops caught, since every input may end the run.
#pragma once

#include <stdlib.h>

#include <string>

#include "host/directories.h"
#include "text/channels.h"
#include "text/line_reader.h"
#include "text/run_stop.h"

namespace travex::fuzz {

inline const std::string& scratch_dir() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/tvfXXXXXX";
        const std::string made = mkdtemp(pattern);
        host::change_directory(made);
        return made;
    }();
    return dir;
}

// Runs `body`, ending like a run would on any stop, and leaves no channel open.
template <typename Body>
void as_run(Body body) {
    try {
        body();
    } catch (const RunStop&) {
    }
    close_all(false);
}

}  // namespace travex::fuzz
