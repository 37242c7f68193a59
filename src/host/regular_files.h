// Reading a file of the download directories, whole for its digest or in parts for what an
// archive holds: opened without blocking and only when regular, so that a FIFO or a device a
// listing names never holds the run up, and its state told after the read, so that a file
// written meanwhile is seen as such.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/fd.h"
#include "host/host_file.h"

namespace travex::host {

// The state of the regular file `entry` of the open directory `dir` (a link followed); false for
// anything else.
bool regular_state_at(int dir, const std::string& entry, FileState& state);
// What the entry of `dir` of exactly the name `entry` is, a link followed: none (or a link to
// nothing), a regular file, whose state is then in `state`, or anything else.
enum class EntryKind { none, regular, other };
EntryKind entry_kind_at(int dir, const std::string& entry, FileState& state);
// The state of whatever `entry` of `dir` is (a link followed), and whether it is a device or FIFO,
// which a page is written into in place; false when it is not there.
bool entry_state_at(int dir, const std::string& entry, FileState& state, bool& in_place);

// A regular file read once from its start to its end, as for its digest.
struct WholeRead {
    Fd file;
    FileState state;         // as regular_state_at found it
    std::uint64_t left = 0;  // of what may be read: its size and one byte, which tells it grew
};
// Opens `entry` of `dir`, found in `state` by regular_state_at, to be read whole. Nothing is
// looked at before the read: whatever the name holds by then is read no further than the size
// found, and unchanged_since_read tells whether it is the file found.
bool open_whole(int dir, const std::string& entry, const FileState& state, WholeRead& read);
// The next bytes of the file, read into `block` (made 1 MiB when it is smaller): how many, 0 at
// its end, -1 on a failure or once it holds more than its size.
long read_next(WholeRead& read, std::vector<char>& block);
// Whether the file open is the one found, as it was found.
bool unchanged_since_read(const WholeRead& read);

// Reads all of `size` bytes at `offset` of a regular file; false on a failure or a short read.
bool read_all_at(int fd, std::uint64_t offset, char* buffer, std::size_t size);
// The state of an open regular file now; false when it cannot be told.
bool state_now(int fd, FileState& state);

// The device and inode of an open directory, as a number, 0 when it cannot be told.
std::uint64_t directory_number(int dir);

// Opens the state file `name` (made when it is not there) to add to its end, unsynced: what a
// killed run wrote of it stays, and a part written is a record that fails its check.
HostStatus open_state_for_adding(int state, const char* name, Fd& file);
HostStatus add_bytes(int fd, std::string_view bytes);

}  // namespace travex::host
