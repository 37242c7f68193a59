/*
 * Checks how the 266-byte record of a file area becomes an Area, and how that record is found and
 * read from FILECFG.PRO. The first tests decode records that record_with builds in memory. The
 * AreaFile tests write a file into a scratch directory, point the PROBOARD environment variable at
 * a directory and then read by area number, so the variable has to be set before the read.
 * Failures are compared as error codes, with 0 for success.
 */
#include "area/area_record.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/fixture.h"
#include "support/stops.h"

namespace travex {
namespace {

using testing::error_of;
using testing::ScratchDir;

// A record with `text` at each offset of `fields`.
std::string record_with(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
    std::string record(266, '\0');
    // Replacing exactly as many bytes as the text holds keeps the record at 266. A plain literal
    // ends at its first NUL, so a value with zero bytes inside has to be passed as a string with
    // an explicit length.
    for (const auto& [offset, text] : fields) record.replace(offset, text.size(), text);
    return record;
}

TEST(RecordNumber, RoundsHalfToEven) {
    // A tie goes to the even neighbour: 2.5 falls to 2, 3.5 rises to 4, and 0.5 and -0.5 both give
    // 0.
    EXPECT_EQ(record_number(2.5f), 2);
    EXPECT_EQ(record_number(3.5f), 4);
    EXPECT_EQ(record_number(0.5f), 0);
    EXPECT_EQ(record_number(-0.5f), 0);
    EXPECT_EQ(record_number(7.4f), 7);
    // 3,000,000,000 exceeds 2,147,483,647, the largest signed 32-bit integer, and must be an error
    // rather than a wrapped number.
    EXPECT_EQ(error_of([] { record_number(3e9f); }), kBadRecordNumber);
}

TEST(DecodeArea, TakesEachFieldFromItsPlace) {
    const Area area = decode_area(record_with({{0, "  UTILS  "},
                                               {80, std::string("C:\\A.BBS\0XYZ", 12)},
                                               {160, "\tC:\\FILES\\UTILS\t"},
                                               {240, "\x10\x27"},
                                               {242, std::string("\x01\x00\x00\x80", 4)},
                                               {258, "\x12"},
                                               {259, std::string("\x00\x01\x00\x40", 4)},
                                               {263, "\x02"}}),
                                  7);
    EXPECT_EQ(area.number, 7);
    EXPECT_EQ(area.name, "UTILS");
    EXPECT_EQ(area.listing_path, "C:\\A.BBS XYZ") << "NULs are spaces";
    EXPECT_EQ(area.download_dir, "\tC:\\FILES\\UTILS\t") << "only spaces are trimmed";
    // The low byte comes first: 10 27 is 0x2710, which is 10000.
    EXPECT_EQ(area.access_level, 10000) << "16 bits, little-endian";
    EXPECT_EQ(area.access_flags, 0x80000001u) << "32 bits, little-endian";
    EXPECT_EQ(area.minimum_age, 18);
    EXPECT_EQ(area.excluded_flags, 0x40000100u);
    EXPECT_EQ(area.date_format, 2);

    const Area empty = decode_area(std::string(266, '\0'), 1);
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.listing_path, "");
    EXPECT_EQ(empty.access_level, 0);
    // A signed reading of these two bytes would give -1.
    EXPECT_EQ(decode_area(record_with({{240, "\xff\xff"}}), 1).access_level, 65535);
}

TEST(ListingFile, FallsBackToFilesBbsInTheDownloadDirectory) {
    struct Case {
        const char* listing;
        const char* files;
        const char* used;
    } cases[] = {
        {"C:\\PB\\UTILS.LST", "C:\\FILES\\UTILS\\", "C:\\PB\\UTILS.LST"},
        {"", "C:\\FILES\\UTILS", "C:\\FILES\\UTILS\\FILES.BBS"},
        {"", "C:\\FILES\\UTILS\\", "C:\\FILES\\UTILS\\FILES.BBS"},
        {"", "", ""},
    };
    // A listing path of its own wins. Otherwise FILES.BBS is joined to the download directory,
    // with a backslash added only where none ends it; with both empty the result stays empty, not
    // a bare FILES.BBS.
    for (const Case& c : cases) {
        EXPECT_EQ(listing_file(decode_area(record_with({{80, c.listing}, {160, c.files}}), 1)),
                  c.used)
            << c.listing << " " << c.files;
    }
}

TEST(EnvironmentValue, MatchesTheExactName) {
    // The value holds an equals sign itself, so only the first one in the entry may separate name
    // from value.
    setenv("TRAVEX_T_VAR", "a=b", 1);
    EXPECT_EQ(environment_value("TRAVEX_T_VAR"), "a=b");
    EXPECT_EQ(environment_value("travex_t_var"), "");
    EXPECT_EQ(environment_value("TRAVEX_T_VA"), "");
    EXPECT_EQ(error_of([] { environment_value(""); }), kIllegalFunctionCall);
    EXPECT_EQ(error_of([] { environment_value("A B"); }), kIllegalFunctionCall);
    EXPECT_EQ(error_of([] { environment_value("A=B"); }), kIllegalFunctionCall);
    unsetenv("TRAVEX_T_VAR");
}

class AreaFile : public ::testing::Test {
  protected:
    // The environment belongs to the whole process, so a PROBOARD left set would reach later
    // tests.
    void TearDown() override { unsetenv("PROBOARD"); }
    ScratchDir dir;
    RunState run;
};

TEST_F(AreaFile, ReadsTheRecordOfTheAreaAndZerosPastTheEnd) {
    // The second record stops after 134 of its 266 bytes: its listing path at 80 survives, while
    // its download directory at 160 is cut off.
    const std::string bytes =
        record_with({{0, "ONE"}, {160, "C:\\ONE"}}) +
        record_with({{0, "TWO"}, {80, "C:\\TWO.BBS"}, {160, "C:\\TWO"}}).substr(0, 134);
    dir.write("pb/filecfg.pro", bytes);
    setenv("PROBOARD", (dir.path() + "/pb").c_str(), 1);
    const Area one = read_area(run, 1);
    const Area two = read_area(run, 2);
    const Area three = read_area(run, 3);
    EXPECT_EQ(one.name, "ONE");
    EXPECT_EQ(one.download_dir, "C:\\ONE");
    // The file has 266 + 134 = 400 bytes, and only whole records count: 400 / 266 gives 1.
    EXPECT_EQ(one.areas_in_file, 1);
    EXPECT_EQ(two.name, "TWO");
    EXPECT_EQ(two.listing_path, "C:\\TWO.BBS");
    EXPECT_EQ(two.download_dir, "") << "past the end of the file";
    EXPECT_EQ(three.number, 3);
    EXPECT_EQ(three.name, "");
    setenv("PROBOARD", (dir.path() + "/pb\\").c_str(), 1);
    EXPECT_EQ(read_area(run, 1.4f).name, "ONE") << "a final backslash changes nothing";
    EXPECT_EQ(error_of([&] { read_areas(run); }), kPermissionDenied)
        << "the board reads no file that ends inside a record";
}

TEST_F(AreaFile, FailsInTheOrderOfItsSteps) {
    dir.write("PB/FILECFG.PRO", std::string(266, 'x'));
    setenv("PROBOARD", (dir.path() + "/PB").c_str(), 1);
    EXPECT_EQ(error_of([&] { read_area(run, 0.3f); }), kBadRecordNumber);
    EXPECT_EQ(error_of([&] { read_area(run, -1); }), kBadRecordNumber);
    // Record n starts at (n - 1) * 266. Number 16146494 starts at 4,294,967,138, just below 2^32,
    // and the next one at 4,294,967,404, past it. The accepted one lies far beyond this 266-byte
    // file, yet reading it is no error.
    EXPECT_EQ(error_of([&] { read_area(run, 16146495); }), kBadRecordNumber);
    EXPECT_EQ(error_of([&] { read_area(run, 16146494); }), 0);
    setenv("PROBOARD", (dir.path() + "/NOPE").c_str(), 1);
    EXPECT_EQ(error_of([&] { read_area(run, -1); }), kPathNotFound)
        << "the open is reported before the record number";
    setenv("PROBOARD", (dir.path() + "/PB/BAD*").c_str(), 1);
    EXPECT_EQ(error_of([&] { read_area(run, 1); }), kBadFileName);
    setenv("PROBOARD", dir.path().c_str(), 1);
    EXPECT_EQ(error_of([&] { read_area(run, 1); }), kFileNotFound);
    // The failed open must not leave a new, empty file behind.
    EXPECT_FALSE(dir.exists("FILECFG.PRO"));
}

TEST_F(AreaFile, ReadRecordChecksItsLengthAndNumber) {
    dir.write("FILECFG.PRO", std::string(266, 'x'));
    char area[300];
    // The buffer of 300 bytes has room for 267, so that refusal comes from the record length the
    // file was opened with. Numbers start at 1, which makes 0 a bad one.
    RecordFile file = open_records(run, canonical_name("FILECFG.PRO"), 266);
    EXPECT_EQ(error_of([&] { read_record(file, 1, area, 267); }), kBadRecordLength);
    EXPECT_EQ(error_of([&] { read_record(file, 0, area, 266); }), kBadRecordNumber);
    EXPECT_EQ(error_of([&] { read_record(file, 1, area, 266); }), 0);
}

}  // namespace
}  // namespace travex
