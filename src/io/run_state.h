// What one run owns besides its files: the console, the directory walk with the directories it
// keeps open, and the most bytes one read takes. The run makes it once and hands it to every file
// it opens; nothing of it lives beyond the run.
#pragma once

#include <cstddef>

#include "host/directories.h"
#include "host/fd.h"
#include "io/console.h"

namespace travex {

inline constexpr std::size_t kBlockSize = 65536;  // the most bytes one read or write moves

struct RunState {
    Console console;
    host::Walk walk;
    // The most bytes one read of a reader takes: tests and fuzzing make it small, so that line
    // ends fall across reads.
    std::size_t read_limit = kBlockSize;
    // A run of board pages reads no FIFO or socket: it would hold the site's lock while it
    // waited for a writer.
    bool refuse_pipes = false;
    host::Fd log;   // --log's file, which the console adds its lines to
    int site = -1;  // with -I, the directory of the index, where every page it makes is a leaf
};

}  // namespace travex
