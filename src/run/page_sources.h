// What a page is made of beyond its rows, gathered before it is rendered: the operator's
// templates, looked for by the directory search of the current directory and read whole, and the
// page file itself, opened only when it is none of the files the run reads.
#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "dos/dos_name.h"
#include "io/page_file.h"
#include "io/run_state.h"
#include "page/templates.h"

namespace travex {

// The 8+3 name of the first entry of the current directory the pattern finds, else empty. Plain
// files, read-only files and directories are found; names beginning with "." are hidden.
Text dir_search(const Text& pattern);
bool file_exists(const Text& name);

// The operator's templates as one run finds them: each looked for once, and read once, when a
// page first needs it.
struct Templates {
    struct Known {
        const char* name = nullptr;
        Template text;
        bool read = false;
    };
    std::deque<Known> known;  // each where it was first put, for the pages that point to it

    // The template `name`, looked for when first asked.
    Known& find(const char* name);
    // The same, with its lines read when it is there.
    const Template& read(RunState& run, const char* name);
};

// A page opened beside its templates: the head template read, the foot template known present
// or not and read at the page's end, by `read_foot`.
struct OpenedPage {
    PageFile file;
    const Template* head = nullptr;
    const Template* foot = nullptr;
    const char* foot_name = nullptr;
};

// Opens the page `name`, unless it is one of `inputs` (the files the run reads) or a template of
// the two that is present, which stops the run with 55; `what` says which page it is. Then reads
// the head template when it is there.
OpenedPage open_beside_templates(RunState& run, Templates& templates, const DosName& name,
                                 const char* head_template, const char* foot_template,
                                 const std::vector<DosName>& inputs, std::string_view what);
void read_foot(RunState& run, Templates& templates, OpenedPage& page);

}  // namespace travex
