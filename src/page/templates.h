// The operator's head and foot templates as the page code gets them, read by the run beforehand,
// and what a page makes of them: the lines copied as they are, or with the board's placeholders
// filled in.
#pragma once

#include <string_view>
#include <vector>

#include "dos/text.h"

namespace travex {

inline constexpr const char* kHeadTemplate = "TRVXHEAD.HTM";
inline constexpr const char* kFootTemplate = "TRVXFOOT.HTM";
inline constexpr const char* kIndexHeadTemplate = "TRVXIDXH.HTM";
inline constexpr const char* kIndexFootTemplate = "TRVXIDXF.HTM";

// A template in the current directory: whether it is there, and its lines as read.
struct Template {
    bool present = false;
    std::vector<Text> lines;
};

// Appends every line of the template, each ended by CR LF; an empty template adds nothing.
void append_template(Text& out, const Template& source);

// A placeholder of a board page's template, such as "@AREA_NAME@", and the text it stands for.
struct Placeholder {
    std::string_view name;
    Text value;
};
// The same with every placeholder in the template's lines replaced by its value.
void append_template(Text& out, const Template& source, const std::vector<Placeholder>& values);

}  // namespace travex
