/*
 * Checks how names are brought to DOS form: upper case, 8 plus 3 characters, dots worked out,
 * devices recognised. `canonical_name` takes a full path and raises an error for a broken one,
 * while `dos_form` takes a single name and answers with an empty string. The tests run on tables
 * of literal names and touch no files.
 */
#include "dos/dos_name.h"
#include "dos/short_names.h"

#include <gtest/gtest.h>

#include "support/stops.h"

namespace travex {
namespace {

using testing::error_of;

TEST(CanonicalName, UpperCasesCutsTo8Plus3AndWorksOutDots) {
    struct Case {
        const char* name;
        const char* canonical;
    } cases[] = {
        {"c:\\pb\\files\\utils.bbs", "C:\\PB\\FILES\\UTILS.BBS"},
        {"C:/PB/./X/../FILECFG.PRO", "C:\\PB\\FILECFG.PRO"},
        {"C:FILES.BBS", "C:\\FILES.BBS"},
        {"ABCDEFGHIJKLM", ".\\ABCDEFGH.IJK"},
        {"readme.text", ".\\README.TEX"},
        {"/var/www/files.htm", "\\VAR\\WWW\\FILES.HTM"},
        {"foo.", ".\\FOO"},
        {"C:\\", "C:\\"},
        {"\\", "\\"},
    };
    // A name of 13 letters without a dot gives its first 8 as the name and the next 3 as the
    // extension; the last 2 are dropped. A name without drive or root gets a leading dot and
    // backslash.
    for (const Case& c : cases) {
        EXPECT_EQ(canonical_name(c.name).canonical, c.canonical) << c.name;
    }
}

TEST(CanonicalName, RelativeHostNamesMayClimbIntoTheCurrentDirectory) {
    const DosName name = canonical_name("../../www/x.htm");
    EXPECT_EQ(name.host.climb, 2);
    EXPECT_FALSE(name.host.absolute);
    EXPECT_EQ(name.host.parts, (std::vector<std::string>{"WWW", "X.HTM"}));
    // The first pair of dots cancels `a`, and only the second one climbs.
    EXPECT_EQ(canonical_name("a/../../b").host.climb, 1);
}

TEST(CanonicalName, RefusesBrokenNames) {
    struct Case {
        const char* name;
        int error;
    } cases[] = {
        {"", kBadFileNameOrNumber},  {"A*.BBS", kBadFileName},
        {"A?.BBS", kBadFileName},    {"ABCDEFGHIJKLM.TXT", kBadFileName},
        {"A.B.C", kBadFileName},     {".PROFILE", kBadFileName},
        {"C:\\..\\X", kBadFileName}, {"\\..", kBadFileName},
        {"A+B", kBadFileName},       {"A\x01", kBadFileName},
        {"X:Y:Z", kBadFileName},     {"A[1]", kBadFileName},
        {"A\"B", kBadFileName},      {"A=B", kBadFileName},
    };
    // Too long a part before a dot is refused, though the same letters without a dot are cut. A
    // path from the root cannot climb above it.
    for (const Case& c : cases) {
        EXPECT_EQ(error_of([&] { canonical_name(c.name); }), c.error) << c.name;
    }
    // The drive and 14 directories of 9 characters make 128. One backslash more is 129 and passes;
    // a letter after it makes 130 and fails.
    std::string long_name = "C:";
    for (int i = 0; i < 15; ++i) long_name += "\\DIRECTOR";
    EXPECT_EQ(error_of([&] { canonical_name(long_name.substr(0, 128) + "\\A"); }), kBadFileName)
        << "130 characters";
    EXPECT_EQ(error_of([&] { canonical_name(long_name.substr(0, 128) + "\\"); }), 0);
}

TEST(CanonicalName, KnowsTheDeviceNames) {
    EXPECT_EQ(canonical_name("cons:").device, DeviceKind::console);
    EXPECT_EQ(canonical_name("SCRN:X").device, DeviceKind::screen);
    EXPECT_EQ(canonical_name("KYBD:").device, DeviceKind::keyboard);
    EXPECT_EQ(canonical_name("LPT1:").device, DeviceKind::unavailable);
    // The colon makes the device; without it this is an ordinary file name.
    EXPECT_EQ(canonical_name("CONS").device, DeviceKind::none);
}

TEST(DosForm, CutsNamesTo8Plus3) {
    EXPECT_EQ(dos_form("index.html"), "INDEX.HTM");
    EXPECT_EQ(dos_form("abcdefghijk"), "ABCDEFGH.IJK");
    EXPECT_EQ(dos_form("abcdefghi.j"), "");
    EXPECT_EQ(dos_form("a.b.c"), "");
    EXPECT_EQ(dos_form(".x"), "");
    EXPECT_EQ(dos_form("my+file"), "");
    EXPECT_EQ(dos_form("*.htm"), "");
    // Wildcards pass only when the second argument asks for them.
    EXPECT_EQ(dos_form("*.htm", true), "*.HTM");
    // The pattern with a dot also matches a name that has none, while a question mark stands for
    // no more than one character.
    EXPECT_TRUE(wildcard_match("*.*", "README"));
    EXPECT_FALSE(wildcard_match("A?.HTM", "ABC.HTM"));
}

}  // namespace
}  // namespace travex
