// The folders of src/ are layers: each includes only the folders below it, so that what a folder
// owns can be read, and tested, without the ones above it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace travex {
namespace {

// The chain, lowest first: run -> page -> listing, area -> archive -> digest, io -> host -> dos.
// Folders of one height may not include each other.
const std::map<std::string, int> kHeight = {
    {"dos", 0},     {"host", 1},    {"digest", 2}, {"io", 2},  {"archive", 3},
    {"listing", 4}, {"area", 4},    {"page", 5},   {"search", 6}, {"run", 7},
};

TEST(Layers, EachFolderIncludesOnlyFoldersBelowIt) {
    const std::filesystem::path src = std::filesystem::path(TRAVEX_SOURCE_DIR) / "src";
    const std::regex include("^#include \"([a-z_]+)/");
    std::size_t includes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        // A folder's own folders (page/assets) are of its layer.
        const std::string folder = entry.path().lexically_relative(src).begin()->string();
        ASSERT_TRUE(kHeight.contains(folder)) << "src/" << folder << " has no place in the chain";
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) continue;
            ++includes;
            const std::string used = match[1].str();
            if (used == folder) continue;
            ASSERT_TRUE(kHeight.contains(used)) << entry.path() << ":" << number;
            EXPECT_LT(kHeight.at(used), kHeight.at(folder))
                << entry.path().lexically_relative(src).string() << ":" << number << " includes "
                << used << "/, which is not below " << folder << "/";
        }
    }
    EXPECT_GT(includes, 100u) << "the includes were read";
}

}  // namespace
}  // namespace travex
