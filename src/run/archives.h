// What each archive of an area holds, read from the files the download directory holds, or
// taken from the state directory's store when the file is as it was when last read: an archive
// that cannot be read is named on standard error and shown as unreadable, and the run goes on.
#pragma once

#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "archive/contents_store.h"
#include "io/run_state.h"
#include "listing/listing.h"
#include "run/stored_names.h"

namespace travex {

struct BoardArchives {
    int state = -1;  // the state directory
    std::uint64_t board = 0;
    // As the store had them, and where this run keeps each it takes. A run finds its files in
    // the order the last one did, so each is looked for first where the last left off; the
    // table by state is made at the first that is not there.
    KnownContents known;
    std::vector<const Contents*> taken;
    std::size_t next = 0;
    std::unordered_map<host::FileState, std::size_t, FileStateHash> index;
    std::deque<std::pair<host::FileState, Contents>> used;  // this run's, which the store keeps
    bool made = false;                                      // any file read this run
    bool moved = false;  // a file found elsewhere than where the store has it
    Sha256 checks;       // of the store's records
};

// The store of the state directory `state` of the board directory `dir`; one of another board,
// or whatever of it fails its checks, is left out.
void open_archives(int dir, int state, BoardArchives& archives);
// Writes the store anew with this run's files only, unless they are those it holds.
void close_archives(RunState& run, BoardArchives& archives);

// By entry of `listing`, what the file holds (kept in `board`), or null for a file that is not
// there or is no longer in the state the digests found (`states`, by entry), which is left for
// the next run.
std::vector<const Contents*> area_archives(
    RunState& run, BoardArchives& board, StoredNames& stored, const Listing& listing,
    const std::vector<std::optional<host::FileState>>& states);

}  // namespace travex
