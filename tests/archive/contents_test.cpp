// The archive readers on small archives the tests make: ZIP, tar and tar.gz, ARC and ZOO byte by
// byte, 7-Zip, LHA and ARJ with Debian's tools where they are installed. Each lists exactly its
// members, finds its FILE_ID.DIZ, and is unreadable once cut short; a store of contents is read
// back as written and believed in nothing once damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "archive/contents.h"
#include "archive/contents_store.h"
#include "page/contents_page.h"
#include "support/fixture.h"

namespace travex {
namespace {

using testing::ScratchDir;

struct File {
    std::string name;
    std::string bytes;
};

const std::vector<File> kFiles = {{"FILE_ID.DIZ", "Hello world\r\nA second line\r\n"},
                                  {"DOCS/READ.ME", std::string(300, 'x')}};
constexpr std::uint16_t kDosDate = (1994 - 1980) << 9 | 3 << 5 | 12;  // 1994-03-12
constexpr std::uint16_t kDosTime = 14 << 11 | 5 << 5 | 4;             // 14:05:08
const MemberTime kTime{1994, 3, 12, 14, 5, 8};

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes) {
        c ^= static_cast<unsigned char>(b);
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}
void put(std::string& out, std::uint64_t n, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(n >> (8 * i) & 0xFF);
}

// Stored members with a directory entry, as PKZIP writes them.
std::string zip_of(const std::vector<File>& files) {
    std::string out, directory;
    std::vector<File> all = files;
    all.insert(all.begin() + 1, File{"DOCS/", ""});
    for (const File& f : all) {
        const std::size_t at = out.size();
        for (std::string* part : {&out, &directory}) {
            *part += part == &out ? std::string("PK\3\4") : std::string("PK\1\2");
            if (part == &directory) put(*part, 20, 2);
            put(*part, 10, 2);
            put(*part, 0, 2);  // flags
            put(*part, 0, 2);  // stored
            put(*part, kDosTime, 2);
            put(*part, kDosDate, 2);
            put(*part, crc32(f.bytes), 4);
            put(*part, f.bytes.size(), 4);
            put(*part, f.bytes.size(), 4);
            put(*part, f.name.size(), 2);
            put(*part, 0, 2);
            if (part == &directory) {
                put(*part, 0, 6);
                put(*part, f.name.back() == '/' ? 0x10 : 0, 4);
                put(*part, at, 4);
            }
            *part += f.name;
        }
        out += f.bytes;
    }
    const std::size_t directory_at = out.size();
    out += directory;
    out += "PK\5\6";
    put(out, 0, 4);
    put(out, all.size(), 2);
    put(out, all.size(), 2);
    put(out, directory.size(), 4);
    put(out, directory_at, 4);
    put(out, 0, 2);
    return out;
}

std::string tar_of(const std::vector<File>& files, std::time_t mtime) {
    std::string out;
    for (const File& f : files) {
        std::string header(512, '\0');
        header.replace(0, f.name.size(), f.name);
        char field[16];
        std::snprintf(field, sizeof field, "%07o", 0644);
        header.replace(100, 8, field, 8);
        header.replace(108, 8, field, 8);
        header.replace(116, 8, field, 8);
        std::snprintf(field, sizeof field, "%011o", static_cast<unsigned>(f.bytes.size()));
        header.replace(124, 12, field, 12);
        std::snprintf(field, sizeof field, "%011lo", static_cast<unsigned long>(mtime));
        header.replace(136, 12, field, 12);
        header.replace(148, 8, "        ");
        header[156] = '0';
        header.replace(257, 8,
                       std::string("ustar\0"
                                   "00",
                                   8));
        unsigned sum = 0;
        for (const char c : header) sum += static_cast<unsigned char>(c);
        std::snprintf(field, sizeof field, "%06o", sum);
        header.replace(148, 7, field, 7);
        out += header + f.bytes + std::string((512 - f.bytes.size() % 512) % 512, '\0');
    }
    return out + std::string(1024, '\0');
}

// Stored members of ARC's second kind, then the end mark.
std::string arc_of(const std::vector<File>& files) {
    std::string out;
    for (const File& f : files) {
        std::string name = f.name.substr(f.name.rfind('/') + 1);
        name.resize(13, '\0');
        out += "\x1A\x02" + name;
        put(out, f.bytes.size(), 4);
        put(out, kDosDate, 2);
        put(out, kDosTime, 2);
        put(out, 0, 2);
        put(out, f.bytes.size(), 4);
        out += f.bytes;
    }
    return out + std::string("\x1A\0", 2);
}

// A ZOO archive of stored members, each entry naming the next, and the chain's empty end.
std::string zoo_of(const std::vector<File>& files) {
    std::string out = "ZOO 2.10 Archive.\x1A";
    out.resize(20, '\0');
    put(out, 0xFDC4A7DC, 4);
    put(out, 34, 4);
    put(out, static_cast<std::uint32_t>(-34), 4);
    out += std::string("\x02\x00", 2);
    for (const File& f : files) {
        const std::size_t at = out.size(), next = at + 56 + f.bytes.size();
        std::string entry;
        put(entry, 0xFDC4A7DC, 4);
        entry += std::string("\x02\x00", 2);  // the entry's kind; stored
        put(entry, next, 4);
        put(entry, at + 56, 4);
        put(entry, kDosDate, 2);
        put(entry, kDosTime, 2);
        put(entry, 0, 2);
        put(entry, f.bytes.size(), 4);
        put(entry, f.bytes.size(), 4);
        entry += std::string("\x02\x01\x00\x00", 4);
        put(entry, 0, 6);
        std::string name = f.name.substr(f.name.rfind('/') + 1);
        name.resize(13, '\0');
        entry += name;
        put(entry, 0, 5);  // no long name, no directory
        out += entry + f.bytes;
    }
    std::string end;
    put(end, 0xFDC4A7DC, 4);
    end.resize(56, '\0');
    return out + end;
}

Contents contents_of(const std::string& bytes, ArchiveKind& kind) {
    ArchiveBytes archive{-1, bytes, bytes.size(), 0};
    kind = identify_archive(archive);
    return read_contents(archive, kind);
}

// The members but directories, by name, size and time.
std::vector<std::string> files_of(const Contents& contents) {
    std::vector<std::string> shown;
    for (const Member& m : contents.members) {
        if (m.directory) continue;
        shown.push_back(
            m.name + " " + std::to_string(m.size) + " " +
            (m.time == kTime
                 ? std::string("on time")
                 : std::to_string(m.time.year) + "-" + std::to_string(m.time.month) + "-" +
                       std::to_string(m.time.day) + " " + std::to_string(m.time.hour) + ":" +
                       std::to_string(m.time.minute) + ":" + std::to_string(m.time.second)));
    }
    return shown;
}

// Makes an archive with a tool, from the files written in a scratch directory dated kTime.
std::string made_with(const std::string& tool, const std::string& command) {
    if (std::system(("command -v " + tool + " >/dev/null").c_str()) != 0) return {};
    ScratchDir dir;
    for (const File& f : kFiles) dir.write(f.name, f.bytes);
    const std::string dated = "touch -d '1994-03-12 14:05:08 UTC' FILE_ID.DIZ DOCS/READ.ME && ";
    if (std::system((dated + "(" + command + ") >/dev/null 2>&1").c_str()) != 0) return {};
    return dir.read("made");
}

TEST(ArchiveContents, EachKindListsItsMembersAndItsDescriptionAndIsUnreadableCut) {
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        const char* what;
        std::string bytes;
        ArchiveKind kind;
        bool directories;  // the members keep their directory
    };
    std::vector<Case> cases = {
        {"zip", zip_of(kFiles), ArchiveKind::zip, true},
        {"tar", tar_of(kFiles, 763481108), ArchiveKind::tar, true},
        {"arc", arc_of(kFiles), ArchiveKind::arc, false},
        {"zoo", zoo_of(kFiles), ArchiveKind::zoo, false},
        {"self-extracting zip", "MZ" + std::string(2000, 'e') + zip_of(kFiles), ArchiveKind::zip,
         true},
        {"tar.gz", made_with("gzip", "tar cf - FILE_ID.DIZ DOCS/READ.ME | gzip > made"),
         ArchiveKind::tar_gzip, true},
        {"7z", made_with("7z", "7z a -bd made.7z FILE_ID.DIZ DOCS/READ.ME && mv made.7z made"),
         ArchiveKind::seven_zip, true},
        {"lha", made_with("lha", "lha aq made.lzh FILE_ID.DIZ DOCS/READ.ME && mv made.lzh made"),
         ArchiveKind::lzh, true},
        {"arj", made_with("arj", "arj a -e1 made.arj FILE_ID.DIZ DOCS/READ.ME && mv made.arj made"),
         ArchiveKind::arj, true},
    };
    for (const Case& c : cases) {
        if (c.bytes.empty()) {
            std::printf("skipped %s: its tool is not installed\n", c.what);
            continue;
        }
        ArchiveKind kind;
        const Contents contents = contents_of(c.bytes, kind);
        EXPECT_EQ(kind, c.kind) << c.what;
        EXPECT_FALSE(contents.unreadable) << c.what << ": " << contents.why;
        std::vector<std::string> expected = {
            "FILE_ID.DIZ 28 on time",
            std::string(c.directories ? "DOCS/" : "") + "READ.ME 300 on time"};
        std::vector<std::string> listed = files_of(contents);
        std::sort(listed.begin(), listed.end());  // 7-Zip sorts its own
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected) << c.what;
        EXPECT_TRUE(contents.has_description) << c.what;
        EXPECT_EQ(contents.description, kFiles[0].bytes) << c.what;

        const std::string cut = c.bytes.substr(0, c.bytes.size() * 6 / 10);
        const Contents short_one = contents_of(cut, kind);
        EXPECT_TRUE(short_one.unreadable || kind == ArchiveKind::none) << c.what << " cut short";
        EXPECT_TRUE(short_one.members.empty()) << c.what;
    }
    ArchiveKind kind;
    EXPECT_EQ((contents_of("Just some text, no archive at all.\r\n", kind), kind),
              ArchiveKind::none);
}

TEST(ArchiveContents, ABoardOfHostileHeadersIsBoundedAndNeverLoops) {
    // A ZOO chain that points back at its own entry, and an ARC that claims more than it holds.
    std::string zoo = zoo_of(kFiles);
    zoo.replace(34 + 6, 4, std::string("\x22\x00\x00\x00", 4));  // the first entry's next: itself
    ArchiveKind kind;
    const Contents looping = contents_of(zoo, kind);
    EXPECT_TRUE(looping.unreadable);
    std::string arc = arc_of(kFiles);
    arc[15] = '\xFF';
    EXPECT_TRUE(contents_of(arc, kind).unreadable);
    // A megabyte of headers and more: what was read is kept, and the rest marked cut.
    std::vector<File> many(40000, File{"A.TXT", ""});
    const Contents big = contents_of(arc_of(many), kind);
    EXPECT_FALSE(big.unreadable);
    EXPECT_TRUE(big.cut);
    EXPECT_LT(big.count, 40000u);
    EXPECT_GT(big.count, 30000u);
}

TEST(ArchiveContents, NamesAreShownAsTextAndControlsAsPictures) {
    Text out;
    append_member_name(out, "<script>alert(1)</script>\x07\"", false, 437);
    EXPECT_EQ(out, "&lt;script&gt;alert(1)&lt;/script&gt;\xE2\x90\x87&quot;");
    out.clear();
    append_member_name(out, "../../etc/passwd \x82t\xC3\xA9", false, 437);
    EXPECT_EQ(out, "../../etc/passwd \xC3\xA9t\xE2\x94\x9C\xE2\x8C\x90");
    out.clear();
    append_member_name(out, "caf\xC3\xA9", true, 437);
    EXPECT_EQ(out, "caf\xC3\xA9");
}

TEST(ArchiveContents, TheStoreGivesBackWhatItKeptAndNothingOnceDamaged) {
    ArchiveKind kind;
    const Contents zip = contents_of(zip_of(kFiles), kind);
    host::FileState state{{3, 77}, 1234, 10, 20, 30, 40};
    Sha256 sha;
    const std::string store = contents_store_header(9) + contents_store_record(9, state, zip, sha);
    KnownContents known = read_contents_store(store, 9, sha);
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(known.begin()->first, state);
    EXPECT_EQ(known.begin()->second.members, zip.members);
    EXPECT_EQ(known.begin()->second.description, zip.description);
    EXPECT_TRUE(read_contents_store(store, 10, sha).empty()) << "another board's";
    for (std::size_t at : {std::size_t{40}, store.size() / 2, store.size() - 1}) {
        std::string damaged = store;
        damaged[at] ^= 1;
        EXPECT_TRUE(read_contents_store(damaged, 9, sha).empty()) << "a byte changed at " << at;
    }
    EXPECT_TRUE(read_contents_store(store.substr(0, store.size() - 3), 9, sha).empty());
}

}  // namespace
}  // namespace travex
