// The board's index: one row per published area with its number, its name linking to its page,
// and its count of files; the built-in head and tail, or the index templates of the current
// directory in their place.
#pragma once

#include <vector>

#include "text/dos_name.h"
#include "text/text.h"

namespace travex {

inline constexpr const char* kIndexHeadTemplate = "TRVXIDXH.HTM";
inline constexpr const char* kIndexFootTemplate = "TRVXIDXF.HTM";

struct IndexRow {
    long number = 0;
    Text name;  // the area's name, cleaned
    long files = 0;
    Text page;  // the area's page, relative to the index
};

// Opens the index under the cleaned `name`, writes it and commits it. `inputs` are the files the
// run reads, which the index may not replace.
void write_index(const Text& name, const std::vector<IndexRow>& rows, int code_page,
                 const std::vector<DosName>& inputs);

}  // namespace travex
