#include "page/templates.h"

#include "host/entry_lookup.h"
#include "text/run_stop.h"

namespace travex {

Text dir_search(const Text& pattern) {
    check_break();
    return host::find_first(pattern);
}

bool file_exists(const Text& name) {
    return !dir_search(name).empty();
}

void copy_template(const Text& name, const TextWriter& page,
                   const std::vector<Placeholder>& values) {
    const TextReader reader = open_reader(kTemplateChannel, name, false);
    Text line, filled;
    while (!reader.at_end()) {
        reader.read_line_into(line);
        filled.clear();
        for (std::size_t at = 0; at < line.size();) {
            const Placeholder* found = nullptr;
            if (line[at] == '@') {
                for (const Placeholder& value : values) {
                    if (std::string_view(line).substr(at, value.name.size()) == value.name) {
                        found = &value;
                        break;
                    }
                }
            }
            if (found == nullptr) {
                filled += line[at++];
                continue;
            }
            filled += found->value;
            at += found->name.size();
        }
        page.write_line(filled);
    }
    close_channel(kTemplateChannel);
}

void copy_template(const Text& name, const TextWriter& page) {
    const TextReader reader = open_reader(kTemplateChannel, name, false);
    // An empty template adds nothing to the page.
    while (!reader.at_end()) page.write_line(reader.read_line());
    close_channel(kTemplateChannel);
}

}  // namespace travex
