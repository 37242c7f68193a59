// What each archive of an area holds, read from the files the download directory holds, or
// taken from the state directory's store when the file is as it was when last read: an archive
// that cannot be read is named on standard error and shown as unreadable, and the run goes on.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "archive/contents_store.h"
#include "host/site.h"
#include "io/run_state.h"
#include "run/growing_store.h"
#include "run/state_index.h"

namespace travex {

struct BoardArchives {
    GrowingStore store{
        .name = kContentsFile, .kept = "the archives' contents", .read_again = "the archives"};
    std::uint64_t board = 0;
    host::MappedFile mapped;  // the store as the run found it, where its records' states stay
    // As the store had them, and those read this run, where each stays while the run holds it.
    KnownContents known;
    std::size_t stored = 0;  // of `known.files`, those the store had
    StateIndex index;
    // The stored archives the area being published looked up, read for it alone: the first
    // `in_area` of `area`, whose places are used again by the next area (a deque's elements stay
    // where they are as it grows).
    std::deque<Contents> area;
    std::size_t in_area = 0;
};

// The store of the state directory `state` of the board directory `dir`; one of another board,
// or whatever of it fails its checks, is left out.
void open_archives(RunState& run, int dir, int state, BoardArchives& archives);
// Writes the store anew with this run's files only, unless they are those it holds.
void close_archives(RunState& run, BoardArchives& archives);

// Lets go of what the last area looked up: no page holds it any more.
void start_area(BoardArchives& board);
// What the store knows of the file in `state`, taken into this run's; null when it knows nothing.
// With `read_too`, what this run read is looked for too. A stored archive stays valid until the
// next start_area.
const Contents* known_contents(BoardArchives& board, const host::FileState& state, bool read_too);
// What the file open as `fd`, found in `state`, holds as an archive, read from that descriptor;
// to be kept only if the file is still in that state once it is read.
Contents read_open_archive(int fd, const host::FileState& state);
// Keeps what a file read in `state` holds in `board`, saying on standard error of one that
// cannot be read, named `shown`.
const Contents* keep_contents(RunState& run, BoardArchives& board, const host::FileState& state,
                              Contents contents, const Text& shown);

}  // namespace travex
