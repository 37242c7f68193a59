#include "page/templates.h"

#include "host/directories.h"
#include "text/run_stop.h"

namespace travex {

Text dir_search(const Text& pattern) {
    check_break();
    return host::find_first(pattern);
}

bool file_exists(const Text& name) {
    return !dir_search(name).empty();
}

void copy_template(const Text& name, const TextWriter& page) {
    const TextReader reader = open_reader(kTemplateChannel, name, false);
    // An empty template adds nothing to the page.
    while (!reader.at_end()) page.write_line(reader.read_line());
    close_channel(kTemplateChannel);
}

}  // namespace travex
