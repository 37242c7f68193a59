// The search's index of any board, patched after any change: the last run's words and names, made
// again from their pieces for the board as it is now, find what an index made anew of it finds,
// and both read as the search page reads them. The input is the board's files, a line each (its
// area, then its name up to a space, then its description, whose lines a 0x1F parts), then a line
// "--" and the changes, a line each: "+" an area and a file as above (added at the area's end),
// "-" a place (taken out), "=" a place and a description (edited), "~" a place and a name
// (renamed), "^" a place and a file (put before that place, in its area); a place is a byte that
// counts files from the first, or from the last with its high bit. A line of files of "*" and a
// count n, then a file, is 32n such files (6,000 at most, and none past 12,000 on the board), each
// name and description with its number. The first byte chooses the code page.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/search_found.h"

namespace {

using travex::testing::SearchFile;

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(text.size(), end + 1));
    }
    return lines;
}

// A description of the input, its lines parted by a 0x1F.
std::string description_of(std::string_view text) {
    std::string lines(text);
    for (char& c : lines) c = c == '\x1f' ? '\n' : c;
    return lines;
}

// A file of `line`: its area from the first byte, a name (none is taken as "X") and lines.
SearchFile file_of(std::string_view line) {
    SearchFile file{0, "X", ""};
    if (line.empty()) return file;
    file.area = static_cast<unsigned char>(line[0]) % 3;
    line.remove_prefix(1);
    const std::size_t space = std::min(line.find(' '), line.size());
    if (space > 0) file.name = line.substr(0, std::min<std::size_t>(space, 24));
    file.line = description_of(line.substr(std::min(line.size(), space + 1)));
    return file;
}

// The files in the order of their areas, as a board lists them.
std::vector<SearchFile> in_order(const std::vector<std::vector<SearchFile>>& areas) {
    std::vector<SearchFile> files;
    for (const std::vector<SearchFile>& area : areas)
        files.insert(files.end(), area.begin(), area.end());
    return files;
}

// Applies the change `line` to `areas`, whose files a place counts across all areas.
void change(std::vector<std::vector<SearchFile>>& areas, std::string_view line) {
    if (line.size() < 2) return;
    const char op = line[0];
    if (op == '+') {
        SearchFile file = file_of(line.substr(1));
        areas[file.area].push_back(std::move(file));
        return;
    }
    std::size_t count = 0;
    for (const auto& area : areas) count += area.size();
    if (count == 0) return;
    // The byte's low bits count from the first file, or with its high bit from the last.
    const auto byte = static_cast<unsigned char>(line[1]);
    std::size_t place = (byte & 0x7F) % count, a = 0;
    if (byte & 0x80) place = count - 1 - place;
    while (place >= areas[a].size()) place -= areas[a++].size();
    std::vector<SearchFile>& area = areas[a];
    const std::string_view rest = line.substr(2);
    if (op == '-') {
        area.erase(area.begin() + static_cast<std::ptrdiff_t>(place));
    } else if (op == '=') {
        area[place].line = description_of(rest);
    } else if (op == '~' && !rest.empty() && rest.find(' ') == std::string_view::npos) {
        area[place].name = rest.substr(0, 24);
    } else if (op == '^') {
        SearchFile file = file_of(rest);
        file.area = area[place].area;
        area.insert(area.begin() + static_cast<std::ptrdiff_t>(place), std::move(file));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace travex::testing;
    if (size == 0) return 0;
    const int code_page = data[0] % 2 == 0 ? 437 : 850;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::vector<SearchFile>> areas(3);
    bool changes = false;
    std::vector<std::vector<SearchFile>> before;
    for (const std::string_view line : lines_of(text)) {
        if (!changes && line == "--") {
            changes = true;
            before = areas;
        } else if (!changes && line.size() > 2 && line[0] == '*') {
            // Many files from one line, so that the words and names take several pieces.
            const SearchFile file = file_of(line.substr(2));
            std::size_t total = 0;
            for (const auto& area : areas) total += area.size();
            const int count =
                total > 12000 ? 0 : std::min(32 * static_cast<unsigned char>(line[1]), 6000);
            for (int n = 0; n < count; ++n) {
                const std::string tail = std::to_string(n);
                areas[file.area].push_back(
                    SearchFile{file.area, file.name + tail, file.line + " n" + tail});
            }
        } else if (!changes) {
            SearchFile file = file_of(line);
            areas[file.area].push_back(std::move(file));
        } else {
            change(areas, line);
        }
    }
    if (!changes) return 0;
    const Patched patched = patch_board(SearchBoard(in_order(before), 3, code_page),
                                        SearchBoard(in_order(areas), 3, code_page));
    if (!patched.fault.empty() ||
        (!patched.refused && !first_difference(patched.patched, patched.anew).empty())) {
        __builtin_trap();
    }
    return 0;
}
