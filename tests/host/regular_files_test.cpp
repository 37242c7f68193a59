// Reading a download file whole from its name alone: what the name holds by the time it is opened
// is read no further than the size found, and a file that is not the one found is told as such.
#include "host/regular_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/fixture.h"

namespace travex::host {
namespace {

using travex::testing::ScratchDir;

// Reads what `entry` holds, as found in `state`: the bytes read, or "failed".
std::string read_whole(int dir, const std::string& entry, const FileState& state,
                       bool* unchanged = nullptr) {
    WholeRead read;
    if (!open_whole(dir, entry, state, read)) return "failed";
    std::vector<char> block;
    std::string bytes;
    for (long n; (n = read_next(read, block)) != 0;) {
        if (n < 0) return "failed";
        bytes.append(block.data(), static_cast<std::size_t>(n));
    }
    if (unchanged != nullptr) *unchanged = unchanged_since_read(read);
    return bytes;
}

TEST(WholeRead, ReadsTheFileFoundAndNoMoreThanItsSize) {
    ScratchDir scratch;
    scratch.write("d/A.ZIP", "ten bytes!");
    scratch.write("d/B.ZIP", "other");
    const Fd dir(open((scratch.path() + "/d").c_str(), O_RDONLY | O_DIRECTORY));
    FileState found, other;
    ASSERT_TRUE(regular_state_at(dir.get(), "A.ZIP", found));
    ASSERT_TRUE(regular_state_at(dir.get(), "B.ZIP", other));

    bool unchanged = false;
    EXPECT_EQ(read_whole(dir.get(), "A.ZIP", found, &unchanged), "ten bytes!");
    EXPECT_TRUE(unchanged);

    EXPECT_EQ(read_whole(dir.get(), "B.ZIP", found, &unchanged), "other");
    EXPECT_FALSE(unchanged) << "another file under the name is not the one found";

    FileState smaller = found;
    smaller.size = 4;
    EXPECT_EQ(read_whole(dir.get(), "A.ZIP", smaller), "failed") << "a file that grew";

    // A device or FIFO put in its place is not read past the size found, nor waited for.
    ASSERT_EQ(symlinkat("/dev/zero", dir.get(), "ZERO.ZIP"), 0);
    EXPECT_EQ(read_whole(dir.get(), "ZERO.ZIP", found), "failed");
    ASSERT_EQ(mkfifoat(dir.get(), "PIPE.ZIP", 0644), 0);
    EXPECT_EQ(read_whole(dir.get(), "PIPE.ZIP", found, &unchanged), "");
    EXPECT_FALSE(unchanged);
    EXPECT_FALSE(regular_state_at(dir.get(), "PIPE.ZIP", other));
}

}  // namespace
}  // namespace travex::host
