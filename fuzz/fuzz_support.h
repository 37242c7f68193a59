// Shared by the fuzz targets: a scratch directory made current once per process, and the run's
// stops caught, since every input may end the run.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "dos/run_stop.h"
#include "io/reader.h"
#include "io/run_state.h"

namespace travex::fuzz {

inline const std::string& scratch_dir() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/tvfXXXXXX";
        const std::string made = mkdtemp(pattern);
        if (chdir(made.c_str()) != 0) abort();
        return made;
    }();
    return dir;
}

// Runs `body`, ending like a run would on any stop; what it opened closes as its owners go.
template <typename Body>
void as_run(Body body) {
    try {
        body();
    } catch (const RunStop&) {
    }
}

}  // namespace travex::fuzz
