// The operator's head and foot templates: the existence test through the directory search of the
// current directory, and the line-by-line copy into the page.
#pragma once

#include <string_view>
#include <vector>

#include "text/line_reader.h"
#include "text/page_writer.h"
#include "text/text.h"

namespace travex {

inline constexpr const char* kHeadTemplate = "TRVXHEAD.HTM";
inline constexpr const char* kFootTemplate = "TRVXFOOT.HTM";
inline constexpr const char* kIndexHeadTemplate = "TRVXIDXH.HTM";
inline constexpr const char* kIndexFootTemplate = "TRVXIDXF.HTM";

// The 8+3 name of the first entry of the current directory the pattern finds, else empty. Plain
// files, read-only files and directories are found; names beginning with "." are hidden.
Text dir_search(const Text& pattern);
bool file_exists(const Text& name);
// Copies every line of the template into the page, through the template channel.
void copy_template(const Text& name, const TextWriter& page);

// A placeholder of a board page's template, such as "@AREA_NAME@", and the text it stands for.
struct Placeholder {
    std::string_view name;
    Text value;
};
// The same with every placeholder in the template's lines replaced by its value.
void copy_template(const Text& name, const TextWriter& page,
                   const std::vector<Placeholder>& values);

}  // namespace travex
