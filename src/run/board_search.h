// The board's search as a run publishes it: search.htm and the pieces of its index, each kept
// as the last run left it when what it is made of did not change.
#pragma once

#include <cstdint>

#include "io/publication.h"
#include "io/run_state.h"
#include "page/list_pages.h"
#include "page/page_key.h"
#include "run/board.h"

namespace travex {

// search.htm and the pieces of its index of `sources` (whose files are `files`, and which are
// all made of `made_of`), which go in place before it names them. A piece of words or names is
// named by its bytes' hash, which keys it too, and two alike are one file; a piece of rows by what
// it is made of.
void write_search(RunState& run, Board& board, const ListSources& sources, const FileKeys& files,
                  std::uint64_t made_of, Publication& publication);

}  // namespace travex
