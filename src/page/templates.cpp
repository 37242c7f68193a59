/*
 * Writes a template's lines to a page, either unchanged or with placeholders replaced in one pass
 * from left to right.
 */
#include "page/templates.h"

#include "page/html.h"

namespace travex {

void append_template(Text& out, const Template& source) {
    for (const Text& line : source.lines) put_line(out, line);
}

void append_template(Text& out, const Template& source, const std::vector<Placeholder>& values) {
    for (const Text& line : source.lines) {
        for (std::size_t at = 0; at < line.size();) {
            const Placeholder* found = nullptr;
            if (line[at] == '@') {
                for (const Placeholder& value : values) {
                    // The first match in the order of `values` wins, so a name that begins another
                    // must come after it. Names are tried only at an "@".
                    if (std::string_view(line).substr(at, value.name.size()) == value.name) {
                        found = &value;
                        break;
                    }
                }
            }
            if (found == nullptr) {
                out += line[at++];
                continue;
            }
            // The value goes out without being scanned, so an "@" inside it starts no further
            // replacement.
            out += found->value;
            at += found->name.size();
        }
        out += "\r\n";
    }
}

}  // namespace travex
