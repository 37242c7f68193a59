/*
 * Finds the templates and opens a page only after checking that it would replace nothing the run
 * reads. open_beside_templates reads the head template at once; read_foot must be called before
 * the foot's lines are used, as until then only its presence is known.
 */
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

Templates::Known& Templates::find(const char* name) {
    for (Known& template_file : known) {
        // This compares pointers, not text, so a template must be asked for through the same
        // pointer to share its entry, and that pointer must stay valid.
        if (template_file.name == name) return template_file;
    }
    Known& added = known.emplace_back();
    added.name = name;
    added.text.present = file_exists(name);
    return added;
}

const Template& Templates::read(RunState& run, const char* name) {
    Known& template_file = find(name);
    // An absent template is returned without lines, and its `read` stays false.
    if (template_file.text.present && !template_file.read) {
        template_file.text.lines = read_lines(run, name);
        template_file.read = true;
    }
    return template_file.text;
}

OpenedPage open_beside_templates(RunState& run, Templates& templates, const DosName& name,
                                 const char* head_template, const char* foot_template,
                                 const std::vector<DosName>& inputs, std::string_view what) {
    OpenedPage page;
    page.foot_name = foot_template;
    page.foot = &templates.find(foot_template).text;
    // The inputs are copied so that the present templates can join them; the whole list is
    // compared before open_page is called.
    std::vector<DosName> read_by_the_run = inputs;
    if (templates.find(head_template).text.present) {
        read_by_the_run.push_back(canonical_name(head_template));
    }
    if (page.foot->present) read_by_the_run.push_back(canonical_name(foot_template));
    for (const DosName& input : read_by_the_run) {
        if (same_file(run, name, input)) {
            raise_error(kFileAlreadyOpen, Text(what) + " " + name.canonical + " would replace " +
                                              input.canonical + ", which the run reads");
        }
    }
    page.file = open_page(run, name);
    page.head = &templates.read(run, head_template);
    return page;
}

void read_foot(RunState& run, Templates& templates, OpenedPage& page) {
    page.foot = &templates.read(run, page.foot_name);
}

}  // namespace travex
