// Writes the example BBS's "FILECFG.PRO": one 266-byte record per file area, the area's name at
// offset 0, its listing path at 80 and its download directory at 160, each NUL-padded.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

struct Area {
    const char* name;
    const char* listing;
    const char* files;
};

constexpr std::array<Area, 5> kAreas = {{
    {"Utilities", "", "C:\\FILES\\UTILS\\"},
    {"Games", "C:\\FILES\\GAMES\\GAMES.BBS", "C:\\FILES\\GAMES\\"},
    {"Text files and documents", "C:\\FILES\\DOCS\\FILES.BBS", "C:\\FILES\\DOCS\\"},
    {"Retired area", "", ""},
    {"Uploads from the Linux side", "C:\\FILES\\LINUX\\FILES.BBS", "C:\\FILES\\LINUX\\"},
}};

void put(std::array<char, 266>& record, std::size_t offset, const char* text) {
    std::memcpy(record.data() + offset, text, std::min<std::size_t>(std::strlen(text), 79));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_filecfg OUTPUT\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    for (const Area& area : kAreas) {
        std::array<char, 266> record{};
        put(record, 0, area.name);
        put(record, 80, area.listing);
        put(record, 160, area.files);
        out.write(record.data(), record.size());
    }
    return out ? 0 : 1;
}
