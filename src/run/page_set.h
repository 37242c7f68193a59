// The pages one run writes and the files it reads: before the first page is written, no page may
// be one of the run's inputs, by any spelling, link or hard link, nor another page of the run.
#pragma once

#include <vector>

#include "dos/dos_name.h"
#include "host/site.h"
#include "io/run_state.h"

namespace travex {

struct PlannedPage {
    Text shown;  // the page as the operator knows it
    DosName name;
};

// The run error 55, saying which two files are one, when a page is an input or another page: by
// identity when both exist, else when their names are one in the same directory, alike but for
// case or with one 8+3 form.
void refuse_overlaps(RunState& run, const std::vector<PlannedPage>& pages,
                     const std::vector<DosName>& inputs);

// Whether `leaf`, in any case, is a name the board keeps beside its index: its search page, its
// pages of all files, its links' folder or its state directory.
bool is_reserved_name(std::string_view leaf);

// The run error 55 when the site holds, under a name the board keeps for a page of its own, an
// entry that no run made, a link or a directory: the run would write over what it does not own.
void refuse_unmade_reserved(const std::vector<host::DirEntry>& entries, const Text& directory);

// The run error 55 when the index, or a file the run reads beside it, has a name the board keeps
// for the pages it may write there (every all<n>.htm, whether this run writes it or not) or is
// its state directory.
void refuse_reserved_names(RunState& run, const PlannedPage& index,
                           const std::vector<DosName>& inputs);

}  // namespace travex
