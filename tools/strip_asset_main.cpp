// The build's step from a page's script or style sheet to a C++ string the program includes:
// strip_asset SOURCE OUTPUT, the kind told by the source's extension.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "strip_asset.h"

// Reads the whole source, strips it in memory, and only then opens the output, so a source that
// fails a check leaves an earlier output untouched. Exit status is 2 for wrong usage, 1 for a
// failure with its reason on stderr, 0 once written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: strip_asset SOURCE OUTPUT\n");
        return 2;
    }
    const std::string source = argv[1];
    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        std::fprintf(stderr, "strip_asset: %s cannot be read\n", source.c_str());
        return 1;
    }
    // Any ending but a lowercase ".css" counts as script; the size test keeps the subtraction from
    // wrapping on short names.
    const bool style = source.size() > 4 && source.compare(source.size() - 4, 4, ".css") == 0;
    std::string stripped, why;
    using travex::tools::AssetKind;
    if (!travex::tools::strip_asset(text, style ? AssetKind::style : AssetKind::script, stripped,
                                    why)) {
        std::fprintf(stderr, "strip_asset: %s: %s\n", source.c_str(), why.c_str());
        return 1;
    }
    // These characters would end the raw string literal early, spilling the rest into the program
    // as code.
    if (stripped.find(")asset\"") != std::string::npos) {
        std::fprintf(stderr, "strip_asset: %s holds )asset\"\n", source.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << "R\"asset(" << stripped << ")asset\"\n";
    // Closing flushes what is still buffered, so a late write error shows in the test below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "strip_asset: %s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
