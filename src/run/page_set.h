// The pages one run writes and the files it reads: before the first page is written, no page may
// be one of the run's inputs, by any spelling, link or hard link, nor another page of the run.
#pragma once

#include <vector>

#include "dos/dos_name.h"
#include "io/run_state.h"

namespace travex {

struct PlannedPage {
    Text shown;  // the page as the operator knows it
    DosName name;
};

// The run error 55, saying which two files are one, when a page is an input or another page.
void refuse_overlaps(RunState& run, const std::vector<PlannedPage>& pages,
                     const std::vector<DosName>& inputs);

}  // namespace travex
