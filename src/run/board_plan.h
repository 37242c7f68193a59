// What a board's run plans to write and checks before it writes anything, and what it removes
// once the new board is in place: all of it read from the table of the kinds of file the board
// makes (page/outputs.h).
#pragma once

#include <map>
#include <vector>

#include "area/area_record.h"
#include "area/board_config.h"
#include "dos/dos_name.h"
#include "io/publication.h"
#include "io/run_state.h"
#include "run/board.h"
#include "run/page_set.h"
#include "run/page_sources.h"
#include "run/site.h"

namespace travex {

// Every check before anything is written, for the index typed as `index` in `directory`: no file
// the run would write is one it reads or another it writes, or takes a name the board keeps
// (55); every drive an area to be published names is mapped, and some download directory is
// there (68).
void check_plan(RunState& run, const Text& index, const Text& directory, Templates& templates,
                const std::vector<Area>& areas, const Visitor& visitor);

// Hands `publication` what is to go once the new board is in place.
void remove_unpublished(const Board& board, const BoardDirectory& site, Publication& publication);
// Stops the run when the commit or the removal would touch a name of no kind, or put a file in
// place out of its kind's order.
void check_kinds(const Publication& publication, const Text& index_leaf);

}  // namespace travex
