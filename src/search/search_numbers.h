// How the search's index numbers the files of each area from one run to the next: from a first
// number of the area's own, with room after its files, so that files added at the end of an area
// renumber no other file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "page/list_pages.h"
#include "page/page_key.h"

namespace travex {

// How the index numbers an area's files: from `first`, its `files` in their order, whose names
// and lines are `texts` and whose names alone are `names` (`search_area_key`s). An area keeps its
// first number while its files fit before the next area's, so that files added at the end of an
// area renumber no other file.
struct SearchArea {
    long number = 0;
    std::uint32_t first = 0;
    std::uint32_t files = 0;
    std::uint64_t texts = 0;
    std::uint64_t names = 0;
    bool operator==(const SearchArea&) const = default;
};
// The areas of `sources` numbered as `before` numbered them, when it has the same areas in the
// same order and each area's files fit; else anew, with room after each area for more.
std::vector<SearchArea> search_areas(const ListSources& sources, const FileKeys& files,
                                     std::span<const SearchArea> before);

}  // namespace travex
