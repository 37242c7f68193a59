// The archive readers on small archives the tests make: ZIP, tar and tar.gz, ARC and ZOO byte by
// byte, 7-Zip, LHA and ARJ with Debian's tools where they are installed. Each lists exactly its
// members, finds its FILE_ID.DIZ, and is unreadable once cut short; a store of contents is read
// back as written and believed in nothing once damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "archive/contents.h"
#include "archive/contents_store.h"
#include "page/board_frame.h"
#include "page/contents_page.h"
#include "support/archives.h"
#include "support/fixture.h"

namespace travex {
namespace {

using testing::ScratchDir;

// The sizes follow from the bytes: 11 + 2 + 13 + 2 = 28 for the description and 300 for the other,
// which the tests below expect as "28" and "300". The second name has a directory, so a reader
// that drops or keeps paths shows it.
const std::vector<testing::ArchivedFile> kFiles = {
    {"FILE_ID.DIZ", "Hello world\r\nA second line\r\n"}, {"DOCS/READ.ME", std::string(300, 'x')}};
// A DOS date packs the years since 1980, the month and the day into 7, 4 and 5 bits: 14, 3 and 12
// make 7276.
constexpr std::uint16_t kDosDate = (1994 - 1980) << 9 | 3 << 5 | 12;  // 1994-03-12
// DOS counts seconds in steps of two, so the 4 stands for 8 seconds. The time shared by the tests
// needs an even second, or the DOS formats could not hold it.
constexpr std::uint16_t kDosTime = 14 << 11 | 5 << 5 | 4;             // 14:05:08
// The same moment as the two DOS words above, and as 763481108 in Unix seconds, which the tar and
// RAR5 makers are given. Change one and the others must follow.
const MemberTime kTime{1994, 3, 12, 14, 5, 8};

// `kind` is an output: it is set from the bytes first, and the reader is then told which format to
// read. The '~' is the mark the description tests expect where text was cut.
Contents contents_of(const std::string& bytes, ArchiveKind& kind) {
    ArchiveBytes archive{-1, bytes, bytes.size(), 0};
    kind = identify_archive(archive);
    return read_contents(archive, kind, '~');
}

// The members but directories, by name, size and time.
std::vector<std::string> files_of(const Contents& contents) {
    // The shared time is shown as "on time" to keep the expected strings short; a different one is
    // spelled out, so that a failed comparison tells what was read.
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
    // An empty result stands both for a tool that is not there and for a command that failed, and
    // the callers skip on it. Only `tool` is looked for here; another program the command needs
    // makes the command itself fail.
    if (std::system(("command -v " + tool + " >/dev/null").c_str()) != 0) return {};
    ScratchDir dir;
    for (const testing::ArchivedFile& f : kFiles) dir.write(f.name, f.bytes);
    // The files are dated before the tool packs them, and in UTC, so that their time equals kTime
    // whatever the zone. The names are relative, so this needs the scratch directory to be the
    // current one.
    const std::string dated = "touch -d '1994-03-12 14:05:08 UTC' FILE_ID.DIZ DOCS/READ.ME && ";
    if (std::system((dated + "(" + command + ") >/dev/null 2>&1").c_str()) != 0) return {};
    // The command must leave its archive under the name "made". Several commands write a name with
    // the tool's own extension first and then rename it.
    return dir.read("made");
}

TEST(ArchiveContents, EachKindListsItsMembersAndItsDescriptionAndIsUnreadableCut) {
    // DOS times carry no zone, and the tools convert file times to local time. With UTC in the
    // environment, which the tools inherit, and `tzset` for this process, both sides give the same
    // hour.
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        const char* what;
        std::string bytes;
        ArchiveKind kind;
        bool directories;  // the members keep their directory
    };
    // The rows made by the test helpers run everywhere; those from `made_with` have empty bytes
    // where the tool is missing. The self-extracting row puts 2002 bytes before a finished ZIP, so
    // the offsets inside it no longer count from the start of the file.
    std::vector<Case> cases = {
        {"zip", testing::zip_of(kFiles, kDosDate, kDosTime), ArchiveKind::zip, true},
        {"tar", testing::tar_of(kFiles, 763481108), ArchiveKind::tar, true},
        {"arc", testing::arc_of(kFiles, kDosDate, kDosTime), ArchiveKind::arc, false},
        {"zoo", testing::zoo_of(kFiles, kDosDate, kDosTime), ArchiveKind::zoo, false},
        {"rar", testing::rar_of(kFiles, kDosDate, kDosTime), ArchiveKind::rar, true},
        {"rar5", testing::rar5_of(kFiles, 763481108), ArchiveKind::rar5, true},
        {"self-extracting zip",
         "MZ" + std::string(2000, 'e') + testing::zip_of(kFiles, kDosDate, kDosTime),
         ArchiveKind::zip, true},
        {"tar.gz", made_with("gzip", "tar cf - FILE_ID.DIZ DOCS/READ.ME | gzip > made"),
         ArchiveKind::tar_gzip, true},
        {"v7 tar", made_with("tar", "tar --format=v7 -b 1 -cf made FILE_ID.DIZ DOCS/READ.ME"),
         ArchiveKind::tar, true},
        {"GNU tar", made_with("tar", "tar --format=gnu -b 1 -cf made FILE_ID.DIZ DOCS/READ.ME"),
         ArchiveKind::tar, true},
        {"pax tar", made_with("tar", "tar --format=pax -b 1 -cf made FILE_ID.DIZ DOCS/READ.ME"),
         ArchiveKind::tar, true},
        {"7z", made_with("7z", "7z a -bd made.7z FILE_ID.DIZ DOCS/READ.ME && mv made.7z made"),
         ArchiveKind::seven_zip, true},
        {"lha", made_with("lha", "lha aq made.lzh FILE_ID.DIZ DOCS/READ.ME && mv made.lzh made"),
         ArchiveKind::lzh, true},
        {"zip64",
         made_with("zip", "zip -q -0 -fz made.zip FILE_ID.DIZ DOCS/READ.ME && mv made.zip made"),
         ArchiveKind::zip, true},
        {"arj", made_with("arj", "arj a -e1 made.arj FILE_ID.DIZ DOCS/READ.ME && mv made.arj made"),
         ArchiveKind::arj, true},
    };
    for (const Case& c : cases) {
        // A plain `continue` leaves the other formats to be tested, where GTEST_SKIP would end the
        // whole test at the first missing tool.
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
        // Tools may store members in an order of their own, so both lists are sorted and only
        // their content is compared.
        std::vector<std::string> listed = files_of(contents);
        std::sort(listed.begin(), listed.end());  // 7-Zip sorts its own
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected) << c.what;
        EXPECT_TRUE(contents.has_description) << c.what;
        // The ZIP, ARC and ZOO rows hold their members uncompressed (the zip64 one through "-0"),
        // so the packed size must equal the full one. The other formats are left out, as their
        // tools may compress.
        if (c.kind == ArchiveKind::zip || c.kind == ArchiveKind::arc ||
            c.kind == ArchiveKind::zoo) {
            for (const Member& m : contents.members) {
                if (!m.directory) {
                    EXPECT_EQ(m.packed, m.size) << c.what << ": " << m.name;
                }
            }
        }
        // The CR LF pairs of the stored file come back as single LFs.
        EXPECT_EQ(contents.description, "Hello world\nA second line\n") << c.what;

        // Six tenths of the bytes are kept, multiplying before dividing so that the whole-number
        // division loses less: 1001 bytes give 600.
        const std::string cut = c.bytes.substr(0, c.bytes.size() * 6 / 10);
        const Contents short_one = contents_of(cut, kind);
        // The cut may also take away what the format is recognised by, so `none` is accepted as
        // well. In both cases no member may be listed, not even those that came whole before the
        // cut.
        EXPECT_TRUE(short_one.unreadable || kind == ArchiveKind::none) << c.what << " cut short";
        EXPECT_TRUE(short_one.members.empty()) << c.what;
    }
    ArchiveKind kind;
    // The comma operator runs the reader for its effect on `kind` and then yields `kind`. The
    // extra parentheses keep the macro from taking the comma as one between its arguments.
    EXPECT_EQ((contents_of("Just some text, no archive at all.\r\n", kind), kind),
              ArchiveKind::none);
}

TEST(ArchiveContents, AnEncryptedMemberIsMarkedAndAHugeCompressedTarIsCut) {
    const std::string locked =
        made_with("zip", "zip -q -P secret made.zip FILE_ID.DIZ DOCS/READ.ME && mv made.zip made");
    // BIG is 70,000,000 bytes, more than the 67,108,864 of 64 MiB, and goes in first, so the limit
    // is reached inside its data and FILE_ID.DIZ lies beyond it. Zeros compress to very little, so
    // the file itself stays small.
    const std::string huge = made_with(
        "gzip", "head -c 70000000 /dev/zero > BIG && tar cf - BIG FILE_ID.DIZ | gzip -1 > made");
    if (locked.empty() || huge.empty()) GTEST_SKIP() << "zip or gzip is not installed";
    ArchiveKind kind;
    const Contents encrypted = contents_of(locked, kind);
    EXPECT_FALSE(encrypted.unreadable) << encrypted.why;
    ASSERT_EQ(encrypted.members.size(), 2u);
    // Both names are listed even so: this encryption covers the members' data and not their names.
    EXPECT_TRUE(encrypted.members[0].encrypted && encrypted.members[1].encrypted);
    EXPECT_FALSE(encrypted.has_description) << "an encrypted description is not read";
    const Contents text = contents_of(made_with("gzip", "echo Just text | gzip > made"), kind);
    // The check is on the kind inside the contents, not on `kind`: the first bytes show only a
    // gzip, and whether a tar is in it is known after unpacking.
    EXPECT_EQ(text.kind, ArchiveKind::none) << "a gzip of no tar is no archive";
    EXPECT_FALSE(text.unreadable);
    const Contents cut = contents_of(huge, kind);
    EXPECT_FALSE(cut.unreadable) << cut.why;
    EXPECT_TRUE(cut.cut) << "read to 64 MiB unpacked, and no further";
    // BIG counts although its data was not read to the end, for its header came whole; the member
    // after it was not reached.
    ASSERT_EQ(cut.members.size(), 1u);
    EXPECT_EQ(cut.members[0].name, "BIG");
    EXPECT_EQ(contents_count_text(cut), "at least 1 file") << "a stream tells no total";
}

TEST(ArchiveContents, ABoardOfHostileHeadersIsBoundedAndNeverLoops) {
    // A ZOO chain that points back at its own entry, and an ARC that claims more than it holds.
    std::string zoo = testing::zoo_of(kFiles, kDosDate, kDosTime);
    // The first entry starts at byte 34, which is 0x22, and its link to the next lies 6 bytes into
    // it, lowest byte first. The length 4 must be given, as the string would otherwise end at the
    // first NUL.
    zoo.replace(34 + 6, 4, std::string("\x22\x00\x00\x00", 4));  // the first entry's next: itself
    ArchiveKind kind;
    const Contents looping = contents_of(zoo, kind);
    EXPECT_TRUE(looping.unreadable);
    std::string arc = testing::arc_of(kFiles, kDosDate, kDosTime);
    // In an ARC header one marker byte, one method byte and 13 bytes of name come before the
    // packed size, so byte 15 is its lowest byte. It turns 28 into 255, and the next header is
    // then looked for among the second member's "x" bytes.
    arc[15] = '\xFF';
    EXPECT_TRUE(contents_of(arc, kind).unreadable);
    // A megabyte of headers and more: what was read is kept, and the rest marked cut.
    std::vector<testing::ArchivedFile> many(40000, testing::ArchivedFile{"A.TXT", ""});
    const Contents big = contents_of(testing::arc_of(many, kDosDate, kDosTime), kind);
    EXPECT_FALSE(big.unreadable);
    EXPECT_TRUE(big.cut);
    // Each empty member takes a header of 29 bytes, so 40,000 make 1,160,000 bytes, while a
    // megabyte holds about 36,000. The two bounds leave room around that number.
    EXPECT_LT(big.count, 40000u);
    EXPECT_GT(big.count, 30000u);
}

TEST(ArchiveContents, NamesAreShownAsTextAndControlsAsPictures) {
    Text out;
    append_member_name(out, "<script>alert(1)</script>\x07\"", false, 437);
    // Markup characters become entities, and the control byte 7 becomes U+2407, the picture for
    // BEL, so that it can be seen.
    EXPECT_EQ(out, "&lt;script&gt;alert(1)&lt;/script&gt;\xE2\x90\x87&quot;");
    out.clear();
    append_member_name(out, "../../etc/passwd \x82t\xC3\xA9", false, 437);
    // Without the UTF-8 flag each byte is read in code page 437: 0x82 is "é", while 0xC3 and 0xA9
    // become two characters, though together they would be valid UTF-8. The "../" parts stay, as
    // the name is only shown.
    EXPECT_EQ(out, "../../etc/passwd \xC3\xA9t\xE2\x94\x9C\xE2\x8C\x90");
    out.clear();
    append_member_name(out, "caf\xC3\xA9", true, 437);
    // With the flag set, the same two bytes are one "é" and the code page plays no part.
    EXPECT_EQ(out, "caf\xC3\xA9");
}

TEST(ArchiveContents, TheStoreGivesBackWhatItKeptAndNothingOnceDamaged) {
    ArchiveKind kind;
    const Contents zip = contents_of(testing::zip_of(kFiles, kDosDate, kDosTime), kind);
    // The two states differ in 77 against 78 and in 1234 against 5, so records given back in the
    // wrong order would show.
    host::FileState state{{3, 77}, 1234, 10, 20, 30, 40}, plain{{3, 78}, 5, 10, 20, 30, 40};
    // The 9 goes into the header and each record, and the reader must be given the same number.
    // The record with empty contents comes first, so the archive's record is found only when the
    // one before it is stepped over rightly.
    const std::string store = contents_store_header(9) + contents_store_record(9, plain, {}) +
                              contents_store_record(9, state, zip);
    bool whole = false;
    KnownContents known = read_contents_store(store, 9, whole);
    EXPECT_TRUE(whole);
    ASSERT_EQ(known.files.size(), 2u);
    EXPECT_EQ(known.state(0), plain);
    EXPECT_EQ(known.files[0].contents, kNoArchive) << "a file that is no archive holds nothing";
    EXPECT_EQ(known.state(1), state);
    // Reading the store only finds the records; their contents are parsed by `stored_contents`,
    // and the member list later still, by `members_of`.
    ASSERT_EQ(known.files[1].contents, kStoredArchive) << "read when the run looks it up";
    Contents kept;
    ASSERT_TRUE(stored_contents(known.files[1].record, kept));
    EXPECT_EQ(members_of(kept).get(), zip.members) << "read when a page shows them";
    EXPECT_EQ(kept.description, zip.description);
    // The kept record is the written one byte for byte, its length and check included.
    EXPECT_EQ(known.files[1].record, contents_store_record(9, state, zip));
    const host::FileState later{{3, 79}, 6, 11, 21, 31, 41};
    // The new file takes index 2, after the two from the store, and must leave their states as
    // they were.
    add_known(known, later, {});
    EXPECT_EQ(known.state(2), later) << "a file read after the store's";
    EXPECT_EQ(known.state(1), state);
    EXPECT_TRUE(read_contents_store(store, 10, whole).files.empty()) << "another board's";
    // What is sound before a damaged record is believed.
    const std::size_t second =
        contents_store_header(9).size() + contents_store_record(9, plain, {}).size();
    // Reading stops at the first record that fails its check. Damage before `second`, in the
    // header or the first record, therefore leaves no files; damage after it leaves the first one.
    // The last byte belongs to the second record's check.
    for (std::size_t at : {std::size_t{40}, store.size() / 2, store.size() - 1}) {
        std::string damaged = store;
        // Flipping one bit is sure to change the byte, whatever it held, which writing a fixed
        // value would not be.
        damaged[at] ^= 1;
        EXPECT_EQ(read_contents_store(damaged, 9, whole).files.size(), at < second ? 0u : 1u)
            << "a byte changed at " << at;
        EXPECT_FALSE(whole);
    }
    // Three bytes short, the second record lacks part of its 8-byte check and is dropped, while
    // the first stays.
    EXPECT_EQ(read_contents_store(store.substr(0, store.size() - 3), 9, whole).files.size(), 1u);
    EXPECT_FALSE(whole) << "a torn record at the end";
    // A record whose bytes pass the check but do not parse gives nothing: its file is read again.
    std::string later_kind = contents_store_record(9, state, zip);
    // A record is 4 bytes, then the payload, then 8 bytes of check. The payload begins with the
    // state, so this is the first byte after it, where the contents begin.
    later_kind[4 + kStateBytes] = 99;
    // The 12 bytes left out are the 4 in front and the 8 of the check behind, the same range the
    // check is taken over.
    const std::string_view payload(later_kind.data() + 4, later_kind.size() - 12);
    const std::uint64_t check = store_check(9, payload);
    // The new check is written lowest byte first over the old one. Without it the record would be
    // refused as damaged, and the parser would not be put to the test.
    for (int i = 0; i < 8; ++i)
        later_kind[later_kind.size() - 8 + i] = static_cast<char>(check >> 8 * i);
    const std::string later_store = contents_store_header(9) + later_kind;
    known = read_contents_store(later_store, 9, whole);
    // The record is still listed, as its check holds; only parsing it shows that its contents
    // cannot be used.
    ASSERT_EQ(known.files.size(), 1u);
    EXPECT_FALSE(stored_contents(known.files[0].record, kept)) << "the file is read again";
}

// An LHA of `files` stored ("-lh0-") with headers of level 0 or 1, the latter with an extended
// header (a Unix time) that its packed size counts.
std::string lha_of(const std::vector<testing::ArchivedFile>& files, int level) {
    std::string out;
    // Writes the lowest `bytes` bytes of `n`, the lowest first, as LHA keeps its numbers.
    const auto put = [](std::string& to, std::uint64_t n, int bytes) {
        for (int i = 0; i < bytes; ++i) to += static_cast<char>(n >> (8 * i) & 0xFF);
    };
    for (const testing::ArchivedFile& f : files) {
        // Seven bytes: the type 0x54, four of time and two giving the size of the next extended
        // header, 0 for none. The length is passed because of the NULs.
        const std::string extended = level == 1 ? std::string("\x54\0\0\0\0\0\0", 7) : "";
        std::string header = "-lh0-";
        // At level 1 this field counts the extended header too: 7 + 28 = 35 for the description,
        // from which a reader must take the 7 off again.
        put(header, extended.size() + f.bytes.size(), 4);
        put(header, f.bytes.size(), 4);
        // The date goes in the upper 16 bits and the time in the lower; the cast keeps the shift
        // out of signed arithmetic.
        put(header, static_cast<std::uint32_t>(kDosDate) << 16 | kDosTime, 4);
        header += level == 1 ? '\x20' : '\0';
        header += static_cast<char>(level);
        header += static_cast<char>(f.name.size());
        header += f.name;
        put(header, 0, 2);  // the data's check, which a listing does not look at
        if (level == 1) {
            header += 'U';  // made on Unix
            // The size of the first extended header closes the base header, so it must be added
            // before the size and the sum below are taken.
            put(header, extended.size(), 2);
        }
        unsigned sum = 0;
        // The sum covers the base header after its first two bytes, without the extended header or
        // the data. The cast keeps bytes from 0x80 up from being added as negative numbers.
        for (const char c : header) sum += static_cast<unsigned char>(c);
        // The size leaves out itself and the sum: for FILE_ID.DIZ it is 33 at level 0 and 36 at
        // level 1. It has one byte, so names must stay short.
        out += static_cast<char>(header.size());
        out += static_cast<char>(sum & 0xFF);
        out += header + extended + f.bytes;
    }
    // A header size of 0 ends the archive.
    return out + std::string(1, '\0');
}

// LHA's packed sizes and methods, which its headers hold at every level, as `lha v` lists them.
TEST(ArchiveContents, LhaGivesEachMembersPackedSizeAndMethod) {
    for (const int level : {0, 1}) {
        ArchiveKind kind;
        const Contents contents = contents_of(lha_of(kFiles, level), kind);
        ASSERT_EQ(kind, ArchiveKind::lzh);
        ASSERT_FALSE(contents.unreadable) << level << ": " << contents.why;
        ASSERT_EQ(contents.members.size(), 2u) << level;
        for (std::size_t i = 0; i < 2; ++i) {
            // At both levels the size must be that of the data alone, 28 and 300, though the level
            // 1 headers say 35 and 307.
            EXPECT_EQ(contents.members[i].packed, static_cast<std::int64_t>(kFiles[i].bytes.size()))
                << level << " " << contents.members[i].name;
            EXPECT_EQ(contents.members[i].method, "-lh0-");
        }
    }
    const std::string made =
        made_with("lha", "lha aq made.lzh FILE_ID.DIZ DOCS/READ.ME && mv made.lzh made");
    if (made.empty()) GTEST_SKIP() << "lha is not installed";
    ScratchDir dir;
    dir.write("made.lzh", made);
    // "[generic]   28   28 100.0% -lh0- 80d5 Mar 12  1994 FILE_ID.DIZ": packed, size, method.
    const std::string listed = testing::output_of("cd '" + dir.path() + "' && lha v made.lzh");
    ArchiveKind kind;
    const Contents contents = contents_of(made, kind);
    std::size_t found = 0;
    for (const Member& m : contents.members) {
        // The known size anchors the line: the number before it is the packed size, and the word
        // between hyphens after the ratio is the method. In the line above these are "28" and
        // "-lh0-".
        const std::regex line("\\s(\\d+)\\s+" + std::to_string(m.size) +
                              "\\s+\\S+\\s+(-\\w+-)\\s.*\\s" + m.name + "\\n");
        std::smatch got;
        ASSERT_TRUE(std::regex_search(listed, got, line)) << m.name << " in\n" << listed;
        EXPECT_EQ(std::to_string(m.packed), got[1].str()) << m.name;
        EXPECT_EQ(m.method, got[2].str()) << m.name;
        ++found;
    }
    // Had no member been read, the loop would have checked nothing and passed; the count rules
    // that out.
    EXPECT_EQ(found, 2u);
}

// An ARJ made by arj, as `arj v` lists it: each member's size, packed size and time.
TEST(ArchiveContents, AnArjIsListedAsArjListsIt) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string made =
        made_with("arj", "TZ=UTC arj a -e1 made.arj FILE_ID.DIZ DOCS/READ.ME && mv made.arj made");
    if (made.empty()) GTEST_SKIP() << "arj is not installed";
    ScratchDir dir;
    dir.write("made.arj", made);
    // "001) DOCS/READ.ME" then " 11 UNIX   3000   3000 1.000 94-03-12 14:05:08 ...".
    const std::string listed =
        testing::output_of("cd '" + dir.path() + "' && TZ=UTC arj v made.arj");
    ArchiveKind kind;
    const Contents contents = contents_of(made, kind);
    ASSERT_EQ(kind, ArchiveKind::arj);
    ASSERT_EQ(contents.members.size(), 2u) << listed;
    for (const Member& m : contents.members) {
        // The name ends one line and the numbers stand on the next: after the line's first number
        // and the system come the size, the packed size, the ratio and the time.
        const std::regex line("\\) " + m.name + "\\n\\s*\\d+ \\w+\\s+(\\d+)\\s+(\\d+)\\s+\\S+\\s+" +
                              "(\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)");
        std::smatch got;
        ASSERT_TRUE(std::regex_search(listed, got, line)) << m.name << " in\n" << listed;
        char time[32];
        // The tool prints two digits of the year, so 1994 is written as "94" to match.
        std::snprintf(time, sizeof time, "%02d-%02d-%02d %02d:%02d:%02d", m.time.year % 100,
                      m.time.month, m.time.day, m.time.hour, m.time.minute, m.time.second);
        EXPECT_EQ(std::to_string(m.size), got[1].str()) << m.name;
        EXPECT_EQ(std::to_string(m.packed), got[2].str()) << m.name;
        EXPECT_EQ(time, got[3].str()) << m.name;
    }
}

// A ZIP made by zip, as `unzip -ZlT` lists it: each member's size, compressed size, method and
// time ("stor" is "stored", "defN" and the like "deflated").
TEST(ArchiveContents, AZipIsListedAsUnzipListsIt) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string made =
        made_with("zip", "zip -q -r made.zip FILE_ID.DIZ DOCS && mv made.zip made");
    if (made.empty() || std::system("command -v unzip >/dev/null") != 0) {
        GTEST_SKIP() << "zip or unzip is not installed";
    }
    ScratchDir dir;
    dir.write("made.zip", made);
    const std::string listed =
        testing::output_of("cd '" + dir.path() + "' && TZ=UTC unzip -ZlT made.zip");
    ArchiveKind kind;
    const Contents contents = contents_of(made, kind);
    // The "-r" on DOCS adds an entry for the directory itself, which makes three with the two
    // files.
    ASSERT_EQ(contents.members.size(), 3u) << listed;
    for (const Member& m : contents.members) {
        // "-rw-r--r--  3.0 unx      300 tx       12 defN 19940312.140508 DOCS/READ.ME"
        const std::regex line("\\s(\\d+|-)\\s+\\S+\\s+(\\d+|-)\\s+(\\w+)\\s+(\\d{8}\\.\\d{6})\\s+" +
                              m.name + "\\n");
        std::smatch got;
        // For the sample line the groups are "300", "12", "defN" and the time; the text between
        // the two sizes is passed over. Either size may also be a hyphen.
        ASSERT_TRUE(std::regex_search(listed, got, line)) << m.name << " in\n" << listed;
        char time[32];
        std::snprintf(time, sizeof time, "%04d%02d%02d.%02d%02d%02d", m.time.year, m.time.month,
                      m.time.day, m.time.hour, m.time.minute, m.time.second);
        // This comes before directories are skipped, so the time of DOCS is compared too. It was
        // not set by `touch`, so only the tool's listing can tell what it should be.
        EXPECT_EQ(time, got[4].str()) << m.name;
        if (m.directory) continue;
        EXPECT_EQ(std::to_string(m.size), got[1].str()) << m.name;
        EXPECT_EQ(std::to_string(m.packed), got[2].str()) << m.name;
        // The tool has several words for deflated members, so whatever is not "stor" is expected
        // as "deflated".
        EXPECT_EQ(m.method, got[3].str() == "stor" ? "stored" : "deflated") << m.name;
    }
}

// 7-Zip and tar archives made by their tools, as `7z l -slt` and `tar --full-time -tvf` list
// them: each file's name, size and time, to the second.
TEST(ArchiveContents, SevenZipAndTarAreListedAsTheirToolsListThem) {
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        const char* tool;
        std::string made, listing;
        // A file of the listing: its name, size and "YYYY-MM-DD HH:MM:SS", in that order.
        std::regex file;
    };
    // Both rows yield regular files only: the 7z pattern asks for attributes that start with "A",
    // and awk takes lines that start with "-". awk also puts the name before the size and time, so
    // that both patterns have the same three groups.
    std::vector<Case> cases = {
        {"7z", made_with("7z", "7z a -bd made.7z FILE_ID.DIZ DOCS && mv made.7z made"),
         "7z l -slt made.arc",
         std::regex("Path = ([^\\n]+)\\nSize = (\\d+)\\n[^\\n]*\\nModified = "
                    "(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)[^\\n]*\\nAttributes = A")},
        {"tar", made_with("tar", "tar -b 1 -cf made FILE_ID.DIZ DOCS"),
         "tar --full-time -tvf made.arc | awk '/^-/ {print $6, $3, $4, $5}'",
         std::regex("([^ \\n]+) (\\d+) (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)")},
    };
    for (Case& c : cases) {
        if (c.made.empty()) {
            std::printf("skipped %s: it is not installed\n", c.tool);
            continue;
        }
        ScratchDir dir;
        dir.write("made.arc", c.made);
        const std::string listed = testing::output_of("cd '" + dir.path() + "' && " + c.listing);
        std::map<std::string, std::string> expected;  // name -> "size time"
        // The iterator refers to `listed` and `c.file` rather than copying them, so both must
        // outlive the loop; the default-made `end` marks that there are no more matches.
        for (std::sregex_iterator it(listed.begin(), listed.end(), c.file), end; it != end; ++it) {
            expected[(*it)[1].str()] = (*it)[2].str() + " " + (*it)[3].str();
        }
        ArchiveKind kind;
        const Contents contents = contents_of(c.made, kind);
        std::map<std::string, std::string> shown;
        for (const Member& m : contents.members) {
            if (m.directory) continue;
            char time[32];
            std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", m.time.year,
                          m.time.month, m.time.day, m.time.hour, m.time.minute, m.time.second);
            shown[m.name] = std::to_string(m.size) + " " + time;
        }
        // A pattern that matched nothing would leave `expected` empty, and an empty `shown` would
        // equal it. Two files must be found for the next check to mean something.
        EXPECT_EQ(expected.size(), 2u) << c.tool << ":\n" << listed;
        EXPECT_EQ(shown, expected) << c.tool << ":\n" << listed;
    }
}

// DESC.SDI describes an archive that has no FILE_ID.DIZ, in any case, at its top only.
TEST(ArchiveContents, DescSdiServesWhereThereIsNoFileIdDiz) {
    struct Case {
        const char* what;
        std::vector<testing::ArchivedFile> files;
        std::string description;
    };
    const std::vector<Case> cases = {
        {"DESC.SDI alone", {{"DESC.SDI", "From the SDI\r\n"}, {"A.EXE", "MZ"}}, "From the SDI\n"},
        {"in lower case", {{"desc.sdi", "lower\r\n"}}, "lower\n"},
        {"FILE_ID.DIZ after it wins",
         {{"DESC.SDI", "From the SDI"}, {"FILE_ID.DIZ", "From the DIZ"}},
         "From the DIZ\n"},
        {"FILE_ID.DIZ before it stays",
         {{"FILE_ID.DIZ", "From the DIZ"}, {"DESC.SDI", "From the SDI"}},
         "From the DIZ\n"},
        {"not at the top", {{"DOC/DESC.SDI", "deep"}}, ""},
    };
    for (const Case& c : cases) {
        // The rule must hold whatever the format, so each case is packed both as a ZIP and as a
        // tar.
        for (const std::string& bytes :
             {testing::zip_of(c.files, kDosDate, kDosTime), testing::tar_of(c.files, 763481108)}) {
            ArchiveKind kind;
            const Contents contents = contents_of(bytes, kind);
            // An empty expected text means that no description may be reported at all, as for the
            // DESC.SDI in a directory.
            EXPECT_EQ(contents.has_description, !c.description.empty()) << c.what;
            EXPECT_EQ(contents.description, c.description) << c.what;
        }
    }
}

// The counts say what they count: files, and the folders the members' paths hold, given or not;
// a cut listing says how much of how much it shows and never counts what it read as the whole.
TEST(ArchiveContents, CountsSayFilesAndFoldersAndACutListingSaysOfHowMany) {
    struct Case {
        std::vector<testing::ArchivedFile> files;
        const char* said;
    };
    // In the first case "DOC/" is both an entry and part of a path and counts once. In the last no
    // folder has an entry, yet the paths hold two: X and X/Y.
    const std::vector<Case> cases = {
        {{{"DOC/", ""}, {"DOC/A.TXT", "a"}, {"B.TXT", "b"}, {"C.TXT", "c"}}, "3 files, 1 folder"},
        {{{"ONE.TXT", "1"}}, "1 file"},
        {{{"X/Y/Z.TXT", "z"}, {"X/W.TXT", "w"}}, "2 files, 2 folders"},
    };
    for (const Case& c : cases) {
        ArchiveKind kind;
        const Contents contents = contents_of(testing::zip_of(c.files, kDosDate, kDosTime), kind);
        EXPECT_EQ(contents_count_text(contents), c.said);
    }
    // A ZIP's directory is read to 8 MiB and its members listed to 100,000: 25,000 are all
    // shown; of 120,000, 100,000 are, and the end record tells how many there are.
    for (const std::size_t members : {std::size_t{25000}, std::size_t{120000}}) {
        std::vector<testing::ArchivedFile> many;
        // A directory entry is 46 bytes and the name, at most 53 here, so 120,000 take under 6.4
        // million bytes. That is below 8 MiB, so the limit on members is the one that cuts.
        for (std::size_t i = 0; i < members; ++i) many.push_back({"F" + std::to_string(i), ""});
        ArchiveKind kind;
        const Contents contents = contents_of(testing::zip_of(many, kDosDate, kDosTime), kind);
        ASSERT_FALSE(contents.unreadable) << members << ": " << contents.why;
        EXPECT_EQ(contents.cut, members > kMaxMembers) << members;
        EXPECT_EQ(contents.members.size(), std::min(members, kMaxMembers));
        // The count names the full number even for the cut listing: 120,000 and not the 100,000
        // listed.
        EXPECT_EQ(contents_count_text(contents), files_text(static_cast<long>(members)));
    }
}

TEST(ArchiveContents, ADescriptionKeepsTenLinesOfFortyFiveCharacters) {
    const std::string long_line(50, 'a');
    struct Case {
        std::string diz, text;
    };
    // Blank lines in front and spaces at line ends go, leading spaces stay, tabs fill to the next
    // multiple of 8 and control bytes vanish. A line of 45 is kept whole, but one of 50 becomes 44
    // and the mark, 45 again. An eleventh line puts the mark on the tenth, and a tenth that is
    // itself too long gets just one.
    const std::vector<Case> cases = {
        {"\r\n  Centred title  \r\n\tTabbed\x07\r\nab\tc\r\n",
         "  Centred title\n        Tabbed\nab      c\n"},
        {std::string(45, 'b') + "\n" + long_line,
         std::string(45, 'b') + "\n" + std::string(44, 'a') + "~\n"},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10~\n"},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n" + long_line + "\n11",
         "1\n2\n3\n4\n5\n6\n7\n8\n9\n" + std::string(44, 'a') + "~\n"},
        {"old Mac\rline ends\r", "old Mac\nline ends\n"},
        {"\r\n \r\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(description_text(c.diz, '~'), c.text) << c.diz;
}

// A DIZ in colour: its colour codes are kept beside the text, which has none, nor any other
// escape sequence or Avatar code; the cut at 45 counts what shows.
TEST(ArchiveContents, ADescriptionInColourKeepsItsColoursBesideItsText) {
    struct Case {
        std::string diz, text, colours;
    };
    const std::string reds(50, 'r');
    // Only ANSI colour sequences reach the coloured copy, which stays empty when there are none:
    // cursor moves and Avatar codes, with their arguments, go from both. The 50 "r" are cut after
    // 44 in both, as the escape bytes do not count. A colour set on a dropped blank line carries
    // over to the next one.
    const std::vector<Case> cases = {
        {"\x1B[1;33mYellow\x1B[0m text\r\n", "Yellow text\n", "\x1B[1;33mYellow\x1B[0m text\n"},
        {"\x1B[2J\x1B[10;1HMoved\x1B[K\r\n", "Moved\n", ""},
        {"\x16\x01\x0E"
         "Avatar \x16\x08\x02\x03"
         "here\x19x\x05",
         "Avatar here\n", ""},
        {"\x1B[31m" + reds, std::string(44, 'r') + "~\n",
         "\x1B[31m" + std::string(44, 'r') + "~\n"},
        {"\x1B[44m\r\nBlue\r\n", "Blue\n", "\x1B[44mBlue\n"},
    };
    for (const Case& c : cases) {
        // The starting value shows that the function sets the string even when there are no
        // colours to give.
        std::string colours = "unset";
        EXPECT_EQ(description_text(c.diz, '~', &colours), c.text) << c.diz;
        EXPECT_EQ(colours, c.colours) << c.diz;
    }
}

}  // namespace
}  // namespace travex
