#include "run/page_sources.h"

#include "dos/run_stop.h"
#include "host/entry_lookup.h"
#include "io/breaks.h"
#include "io/names.h"
#include "io/reader.h"

namespace travex {

Text dir_search(const Text& pattern) {
    check_break();
    return host::find_first(pattern);
}

bool file_exists(const Text& name) {
    return !dir_search(name).empty();
}

OpenedPage open_beside_templates(RunState& run, const DosName& name, const char* head_template,
                                 const char* foot_template, const std::vector<DosName>& inputs,
                                 std::string_view what) {
    OpenedPage page;
    page.head.present = file_exists(head_template);
    page.foot.present = file_exists(foot_template);
    page.foot_name = foot_template;
    std::vector<DosName> read_by_the_run = inputs;
    if (page.head.present) read_by_the_run.push_back(canonical_name(head_template));
    if (page.foot.present) read_by_the_run.push_back(canonical_name(foot_template));
    for (const DosName& input : read_by_the_run) {
        if (same_file(run, name, input)) {
            raise_error(kFileAlreadyOpen, Text(what) + " " + name.canonical + " would replace " +
                                              input.canonical + ", which the run reads");
        }
    }
    page.file = open_page(run, name);
    if (page.head.present) page.head.lines = read_lines(run, head_template);
    return page;
}

void read_foot(RunState& run, OpenedPage& page) {
    if (page.foot.present) page.foot.lines = read_lines(run, page.foot_name);
}

}  // namespace travex
