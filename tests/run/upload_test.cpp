// What one upload costs the site: the files that show the new file change, and no other.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/fixture.h"

namespace travex {
namespace {

using testing::area_record;
using testing::ScratchDir;

std::string today() {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%m-%d-%y", &utc);
    return text;
}

// Every file of the site but the state directory, by its inode and bytes.
std::map<std::string, std::pair<ino_t, std::string>> site_of(const ScratchDir& dir) {
    std::map<std::string, std::pair<ino_t, std::string>> files;
    for (const std::string& name : dir.list("site")) {
        if (name == ".travex") continue;
        struct stat st {};
        stat((dir.path() + "/site/" + name).c_str(), &st);
        files[name] = {st.st_ino, dir.read("site/" + name)};
    }
    return files;
}

// A board of three areas, of 3, 12,000 and 9,000 files, so that the files take several pages of
// all files; the upload goes to the first, ahead of every other row. Only the third area has
// no new file, so its feed has no entry.
TEST(Upload, OneNewFileChangesOnlyTheFilesThatShowIt) {
    ScratchDir dir;
    dir.write("PB/FILECFG.PRO", area_record("New", "C:\\L\\3.BBS", "C:\\F\\3") +
                                    area_record("Big", "C:\\L\\1.BBS", "C:\\F\\1") +
                                    area_record("Old", "C:\\L\\2.BBS", "C:\\F\\2"));
    std::string big, old;
    for (int i = 0; i < 12000; ++i)
        big += "B" + std::to_string(i) + ".ZIP " + today() + " a big one\r\n";
    for (int i = 0; i < 9000; ++i) old += "O" + std::to_string(i) + ".ZIP 01-02-90 an old one\r\n";
    dir.write("L/1.BBS", big);
    dir.write("L/2.BBS", old);
    std::string fresh;
    for (const char* name : {"N1.ZIP", "N2.ZIP", "N3.ZIP"}) {
        fresh += std::string(name) + " " + today() + " new today\r\n";
        dir.write(std::string("F/3/") + name, name);
    }
    dir.write("L/3.BBS", fresh);
    dir.write("F/1/.keep", "");
    dir.write("F/2/.keep", "");
    dir.write("site/.keep", "");
    // Written a while ago, so that the upload is the board's newest change.
    const auto earlier = std::filesystem::file_time_type::clock::now() - std::chrono::hours(30);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        std::filesystem::last_write_time(entry.path(), earlier);
    }
    const testing::Environment env = testing::board_env(dir.path());
    ASSERT_EQ(testing::run_travex(dir.path(), {"-I", "site/index.html", "-q"}, env).status, 0);
    ASSERT_TRUE(dir.exists("site/all6.htm"));
    const auto before = site_of(dir);

    dir.write("F/3/UPLOAD.ZIP", "the upload");
    dir.write("L/3.BBS", fresh + "UPLOAD.ZIP " + today() + " six words of a new upload\r\n");
    const testing::RunResult result =
        testing::run_travex(dir.path(), {"-I", "site/index.html", "-q"}, env);
    ASSERT_EQ(result.status, 0) << result.errors;
    const auto after = site_of(dir);
    std::set<std::string> changed;
    std::size_t pieces = 0;
    for (const auto& [name, file] : after) {
        const auto was = before.find(name);
        if (was != before.end() && was->second == file) continue;
        if (name.starts_with("search-")) {
            ++pieces;
        } else {
            changed.insert(name);
        }
    }
    EXPECT_EQ(changed, (std::set<std::string>{"all.htm", "area1.htm", "area1.json", "area1.sha256",
                                              "area1.xml", "index.html", "index.json", "new.htm",
                                              "new.xml", "search.htm"}));
    EXPECT_GT(pieces, 0u) << "the pieces that hold its words, name and row";
    EXPECT_LE(pieces, 12u);
}

}  // namespace
}  // namespace travex
