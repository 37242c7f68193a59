// The SHA-256 of every file of the board's published areas: taken from the state directory's
// store when the file is as it was when last read, else read and added to the store at once, so
// that a run ended early keeps what it made. Each area's digests become its checksum file,
// area<n>.sha256, in the form sha256sum -c reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "digest/digest_store.h"
#include "host/fd.h"
#include "host/site.h"
#include "io/run_state.h"
#include "listing/listing.h"
#include "run/archives.h"
#include "run/growing_store.h"
#include "run/state_index.h"
#include "run/stored_names.h"

namespace travex {

struct BoardDigests {
    GrowingStore store{.name = kDigestFile, .kept = "the digests", .read_again = "the files"};
    std::uint64_t board = 0;
    host::MappedFile mapped;  // the store as the run found it
    StoredDigests stored;     // its sound records, where `mapped` holds them
    KnownDigests made;        // this run's, which come after them
    StateIndex index;
    // The download directories read this run, by number: one met again (two areas that share it)
    // may list files this run read, which are then looked for too. Elsewhere only what the stores
    // had is, so that a first run makes no table.
    std::vector<std::uint64_t> directories;
    std::vector<char> block;           // what files are read through
    std::optional<Digest> of_nothing;  // that of an empty file, made once
    std::uint64_t waiting_bytes = 0;   // of the files whose records wait
};

// The store of the state directory `state` of the board directory `dir`: a store that is not of
// this board, or whatever of it fails its checks, is left out and the store written anew.
void open_digests(RunState& run, int dir, int state, BoardDigests& digests);
// Writes the store anew with this run's digests only, unless they are those it holds.
void close_digests(RunState& run, BoardDigests& digests);

struct AreaDigests {
    std::vector<std::optional<Digest>> digests;          // by entry of the listing
    std::vector<std::optional<host::FileState>> states;  // of the regular files, by entry
    std::vector<const std::string*> names;  // of those, as the download directory stores them
    std::vector<const Contents*> contents;  // what each holds as an archive; null for none known
};
// The digests of the files of `listing` that `stored` holds as regular files, and what each holds
// as an archive, with one console line when any has to be hashed. A file the stores know is not
// opened; one they do not is opened once, for both.
AreaDigests area_digests(RunState& run, BoardDigests& digests, BoardArchives& archives,
                         StoredNames& stored, const Listing& listing);

// Appends the checksum file's line of a file: its digest, two blanks and its name, as sha256sum
// writes them: a name that holds "\" or a line end begins its line with "\", and holds them as
// "\\", "\n" and "\r".
void append_sums_line(std::string& out, const Digest& digest, std::string_view name);
// What the area's checksum file says, without its text: 0 for an area with no file to sum.
std::uint64_t sums_key(const AreaDigests& area);
// The area's checksum file.
std::string sums_text(const AreaDigests& area);

// The name of an area's checksum file: "area<n>.sha256".
std::string sums_file_of(long area);

}  // namespace travex
