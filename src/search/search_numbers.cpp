#include "search/search_numbers.h"

#include "page/search_page.h"

namespace travex {

std::vector<SearchArea> search_areas(const ListSources& sources, const FileKeys& files,
                                     std::span<const SearchArea> before) {
    std::vector<SearchArea> areas(sources.areas.size());
    for (std::size_t area = 0, first = 0; area < areas.size(); ++area) {
        const std::size_t end = sources.files.area_end(static_cast<std::uint32_t>(area), first);
        areas[area].number = sources.areas[area].number;
        areas[area].files = static_cast<std::uint32_t>(end - first);
        const auto key = [&](const std::vector<std::uint64_t>& of) {
            return search_area_key(std::span(of).subspan(first, end - first), sources.code_page,
                                   search_script());
        };
        areas[area].texts = key(files.texts);
        areas[area].names = key(files.names);
        first = end;
    }
    // The page holds numbers as 32-bit signed integers, so none may reach 2^31.
    constexpr std::uint64_t kEnd = std::uint64_t{1} << 31;
    bool kept = before.size() == areas.size();
    for (std::size_t area = 0; kept && area < areas.size(); ++area) {
        const std::uint64_t end = std::uint64_t{before[area].first} + areas[area].files;
        kept = before[area].number == areas[area].number &&
               end <= (area + 1 == areas.size() ? kEnd : before[area + 1].first);
    }
    // Room for an eighth more and 64: a gap between areas costs the index a digit or so only
    // where a word's files pass from one area to the next.
    std::uint64_t next = 0;
    for (std::size_t area = 0; area < areas.size(); ++area) {
        const std::uint32_t files_of = areas[area].files;
        areas[area].first = kept ? before[area].first : static_cast<std::uint32_t>(next);
        next = areas[area].first + std::uint64_t{files_of} + files_of / 8 + 64;
    }
    return areas;
}

}  // namespace travex
