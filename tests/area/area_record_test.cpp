#include "area/area_record.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/fixture.h"
#include "support/stops.h"
#include "text/channels.h"

namespace travex {
namespace {

using testing::error_of;
using testing::ScratchDir;

AreaRecord record_with(const std::string& listing, const std::string& files = "") {
    AreaRecord record;
    std::copy(listing.begin(), listing.end(), record.bytes.begin() + 80);
    std::copy(files.begin(), files.end(), record.bytes.begin() + 160);
    return record;
}

TEST(RecordNumber, RoundsHalfToEven) {
    EXPECT_EQ(record_number(2.5f), 2);
    EXPECT_EQ(record_number(3.5f), 4);
    EXPECT_EQ(record_number(0.5f), 0);
    EXPECT_EQ(record_number(-0.5f), 0);
    EXPECT_EQ(record_number(7.4f), 7);
    EXPECT_EQ(error_of([] { record_number(3e9f); }), kBadRecordNumber);
}

TEST(ListingPath, CleansTheFieldInPlace) {
    struct Case {
        std::string field;
        const char* path;
    } cases[] = {
        {"", ""},
        {std::string(80, ' '), ""},
        {std::string("C:\\A.BBS\0XYZ", 12), "C:\\A.BBS XYZ"},
        {"   C:\\A.BBS", "C:\\A.BBS"},
        {"\tC:\\A.BBS\t", "\tC:\\A.BBS\t"},
    };
    for (const Case& c : cases) {
        AreaRecord record = record_with(c.field);
        record.bytes[10] = '\0';
        record.bytes[200] = '\x7f';
        EXPECT_EQ(listing_path(record), c.path);
        EXPECT_EQ(listing_path(record), c.path) << "a second call gives the same";
        for (std::size_t i = 80; i < 160; ++i) EXPECT_NE(record.bytes[i], '\0');
        EXPECT_EQ(record.bytes[10], '\0') << "the rest of the record stays";
        EXPECT_EQ(record.bytes[200], '\x7f');
    }
}

TEST(ListingFile, FallsBackToFilesBbsInTheDownloadDirectory) {
    AreaRecord listed = record_with("C:\\PB\\UTILS.LST", "C:\\FILES\\UTILS\\");
    EXPECT_EQ(listing_file(listed), "C:\\PB\\UTILS.LST");
    AreaRecord dir_only = record_with("", "C:\\FILES\\UTILS");
    EXPECT_EQ(listing_file(dir_only), "C:\\FILES\\UTILS\\FILES.BBS");
    AreaRecord slash = record_with("", "C:\\FILES\\UTILS\\");
    EXPECT_EQ(listing_file(slash), "C:\\FILES\\UTILS\\FILES.BBS");
    AreaRecord none = record_with("", "");
    EXPECT_EQ(listing_file(none), "");
}

TEST(EnvironmentValue, MatchesTheExactName) {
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
    void TearDown() override {
        unsetenv("PROBOARD");
        close_all(false);
    }
    ScratchDir dir;
};

TEST_F(AreaFile, ReadsTheRecordOfTheAreaAndZerosPastTheEnd) {
    std::string bytes(400, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 250 + 1);
    dir.write("pb/filecfg.pro", bytes);
    setenv("PROBOARD", (dir.path() + "/pb").c_str(), 1);
    AreaRecord one, two, three;
    read_area_record(1, one);
    read_area_record(2, two);
    read_area_record(3, three);
    EXPECT_EQ(std::string(one.bytes.begin(), one.bytes.end()), bytes.substr(0, 266));
    EXPECT_EQ(std::string(two.bytes.begin(), two.bytes.end()),
              bytes.substr(266) + std::string(132, '\0'));
    EXPECT_EQ(std::string(three.bytes.begin(), three.bytes.end()), std::string(266, '\0'));
    setenv("PROBOARD", (dir.path() + "/pb\\").c_str(), 1);
    AreaRecord again;
    read_area_record(1.4f, again);
    EXPECT_EQ(again.bytes, one.bytes) << "a final backslash changes nothing";
}

TEST_F(AreaFile, FailsInTheOrderOfItsSteps) {
    dir.write("PB/FILECFG.PRO", std::string(266, 'x'));
    AreaRecord record;
    setenv("PROBOARD", (dir.path() + "/PB").c_str(), 1);
    EXPECT_EQ(error_of([&] { read_area_record(0.3f, record); }), kBadRecordNumber);
    close_all(false);
    EXPECT_EQ(error_of([&] { read_area_record(-1, record); }), kBadRecordNumber);
    close_all(false);
    EXPECT_EQ(error_of([&] { read_area_record(16146495, record); }), kBadRecordNumber);
    close_all(false);
    EXPECT_EQ(error_of([&] { read_area_record(16146494, record); }), 0);
    close_all(false);
    setenv("PROBOARD", (dir.path() + "/NOPE").c_str(), 1);
    EXPECT_EQ(error_of([&] { read_area_record(-1, record); }), kPathNotFound)
        << "the open is reported before the record number";
    setenv("PROBOARD", (dir.path() + "/PB/BAD*").c_str(), 1);
    EXPECT_EQ(error_of([&] { read_area_record(1, record); }), kBadFileName);
    setenv("PROBOARD", dir.path().c_str(), 1);
    EXPECT_EQ(error_of([&] { read_area_record(1, record); }), kFileNotFound);
    EXPECT_FALSE(dir.exists("FILECFG.PRO"));
}

TEST_F(AreaFile, ReadRecordChecksItsChannel) {
    dir.write("FILECFG.PRO", std::string(266, 'x'));
    char area[300];
    open_reader(2, "FILECFG.PRO", false);
    EXPECT_EQ(error_of([&] { read_record(2, 1, area, 266); }), kBadFileMode);
    open_records(1, "FILECFG.PRO", 266);
    EXPECT_EQ(error_of([&] { read_record(1, 1, area, 267); }), kBadRecordLength);
    EXPECT_EQ(error_of([&] { read_record(1, 0, area, 266); }), kBadRecordNumber);
}

}  // namespace
}  // namespace travex
