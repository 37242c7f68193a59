// The directory a run publishes into, as one run at a time holds it: the lock on the directory
// itself, the sweep of the temporary files a killed run left there, and the run's state
// directory beside the pages, ".travex", whose files are opened without following links.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_name.h"
#include "host/directories.h"
#include "host/fd.h"
#include "host/status.h"

namespace travex::host {

inline constexpr const char* kStateDirectory = ".travex";

// The directory a page of `name` goes into, opened for the run to hold.
HostStatus open_parent(Walk& walk, const HostName& name, Fd& dir);
// Takes the lock on the directory `dir` that every run publishing there takes, waiting up to
// `seconds` for another run to let it go: kDosLockViolation when it did not; kInterrupted when a
// signal the run ends by came in first. Held until `dir` is closed.
HostStatus lock_directory(int dir, int seconds);

// The entries of the directory `dir` but "." and "..", each with what it is (a link is not
// followed); empty when it cannot be listed.
struct DirEntry {
    std::string leaf;
    bool regular = false;
    bool directory = false;
    bool link = false;
};
std::vector<DirEntry> list_entries(int dir);
// Whether `dir` has an entry `leaf`, of any kind.
bool has_entry(int dir, std::string_view leaf);
// Removes the entry `leaf` of `dir`, one that is gone already being no failure. Only a leaf of
// `dir` itself is ever removed: a name with a "/", or one that begins with "." ("." and ".."
// too), is refused with kDosInvalidName, whoever asks.
HostStatus remove_leaf(int dir, std::string_view leaf);
// Removes, of the `entries` of `dir`, the temporary files ".travex-<digits>-<digits>.tmp" that
// are regular files or links of this user: what a killed run left. They leave `entries` too.
void sweep_temporaries(int dir, std::vector<DirEntry>& entries);

// The state directory in `dir`, made when `create` and it is not there; false when it is not
// there, or is no directory of its own (a link is not followed).
HostStatus open_state_directory(int dir, bool create, Fd& state);
// The folder `name` of `dir` that holds the board's links to download directories, made when
// `create` and it is not there; kDosAccessDenied when it is there as anything but a directory of
// its own (a link is not followed).
HostStatus open_links_directory(int dir, const char* name, bool create, Fd& links);
// The target of the link `leaf` of `dir`; false when it is no link.
bool read_link(int dir, const std::string& leaf, std::string& target);
// Removes the directory `leaf` of `dir` when it holds nothing.
void remove_if_empty(int dir, const std::string& leaf);

// A file of the state directory, mapped to be read: its bytes stay the page cache's, so that a
// store of many megabytes is neither copied nor held twice. Only the run writes there.
class MappedFile {
  public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();
    std::string_view bytes() const { return {data_, size_}; }

  private:
    friend bool map_state_file(int state, const char* name, MappedFile& file);
    char* data_ = nullptr;
    std::size_t size_ = 0;
};
// Maps the state file `name`; false when there is none.
bool map_state_file(int state, const char* name, MappedFile& file);
// Replaces the state file `name` by `bytes`, synced, in one rename.
HostStatus write_state_file(int state, const char* name, std::string_view bytes);

}  // namespace travex::host
