// Writes the example BBS's "FILECFG.PRO": one 266-byte record per file area, the area's name at
// offset 0, its listing path at 80 and its download directory at 160, each NUL-padded; its access
// level at 240 (16 bits, little-endian), its access flags at 242, its minimum age at 258 and its
// date format at 263 (0 MM/DD/YY, 1 YY/MM/DD, 2 DD/MM/YY). With a second name, also its
// "CONFIG.PRO": 2,000 bytes, the sysop's name at 81 and the board's at 1354 (36 bytes each,
// NUL-padded), a new caller's security level at 422 (16 bits, little-endian) and flags at 426.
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
    unsigned level = 0;
    unsigned char flags = 0;
    unsigned char age = 0;
    unsigned char date_format = 0;
};

const std::array<Area, 10> kAreas = {{
    {"Utilities", "", "C:\\FILES\\UTILS\\"},
    {"Games", "C:\\FILES\\GAMES\\GAMES.BBS", "C:\\FILES\\GAMES\\"},
    {"Text files and documents", "C:\\FILES\\DOCS\\FILES.BBS", "C:\\FILES\\DOCS\\"},
    {"Retired area", "", ""},
    {"Uploads from the Linux side", "C:\\FILES\\LINUX\\FILES.BBS", "C:\\FILES\\LINUX\\"},
    {"Drivers from Europe (DD/MM/YY)", "", "C:\\FILES\\EURO\\", 0, 0, 0, 2},
    {"Fonts from Japan (YY/MM/DD)", "", "C:\\FILES\\ASIA\\", 0, 0, 0, 1},
    {"Sysop tools", "", "C:\\FILES\\SYSOP\\", 100},
    {"Adults only", "", "C:\\FILES\\ADULT\\", 0, 0, 18},
    {"New uploads", "", "C:\\FILES\\NEW\\"},
}};

template <std::size_t N>
void put(std::array<char, N>& record, std::size_t offset, const char* text) {
    std::memcpy(record.data() + offset, text, std::min<std::size_t>(std::strlen(text), 79));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: make_filecfg FILECFG [CONFIG]\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    for (const Area& area : kAreas) {
        std::array<char, 266> record{};
        put(record, 0, area.name);
        put(record, 80, area.listing);
        put(record, 160, area.files);
        record[240] = static_cast<char>(area.level & 0xFF);
        record[241] = static_cast<char>(area.level >> 8);
        record[242] = static_cast<char>(area.flags);
        record[258] = static_cast<char>(area.age);
        record[263] = static_cast<char>(area.date_format);
        out.write(record.data(), record.size());
    }
    if (argc == 3) {
        std::array<char, 2000> config{};
        put(config, 81, "Example Sysop");
        put(config, 1354, "The Example BBS");
        config[422] = 10;  // ProBoard's own sample gives a new caller level 10 and no flags
        std::ofstream(argv[2], std::ios::binary).write(config.data(), config.size());
    }
    return out ? 0 : 1;
}
