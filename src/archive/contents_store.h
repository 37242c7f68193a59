// What the board's runs read of its archives, as the state directory keeps it: each file's
// contents (or that it is no archive) by the file's state, so that a file that did not change is
// never opened again. A header names the board; each record carries a check of the board and its
// bytes, and the first record that fails it, or does not parse, ends what is believed.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/contents.h"
#include "digest/digest_store.h"

namespace travex {

inline constexpr const char* kContentsFile = "contents";

// What a store knows, in its order, which is the order a run found the files in: each file's state
// and the place of its contents among `archives`, or kNoArchive for one that is no archive, as
// most are, which then costs no contents of its own. The states are kept apart from the store's
// bytes, so that a run that looks its files up in order reads them in order.
// An archive the store holds is kept as its record's bytes (`record`, where the store is mapped)
// and read into a Contents only when a run looks it up, for the area that shows it.
inline constexpr std::uint32_t kNoArchive = UINT32_MAX;
inline constexpr std::uint32_t kStoredArchive = UINT32_MAX - 1;
struct KnownFile {
    host::FileState state;
    std::uint32_t contents = kNoArchive;
    std::string_view record;  // of a kStoredArchive: its length, payload and check
};
struct KnownContents {
    std::vector<KnownFile> files;
    std::deque<Contents> archives;  // read this run, where they stay while the run holds them
    const host::FileState& state(std::size_t i) const { return files[i].state; }
};
// The contents a record of the store holds, as `record` gives them (length, payload, check), read
// into `contents`; false when they do not parse.
bool stored_contents(std::string_view record, Contents& contents);
// Adds a file's contents to `known`, where they stay.
const Contents* add_known(KnownContents& known, const host::FileState& state, Contents contents);
// The contents of every file that is no archive.
const Contents* no_archive();
// The members of `contents`, read from the store's bytes where it left them there.
struct MemberList {
    std::vector<Member> parsed;
    const std::vector<Member>* members;
    bool stored;
    const std::vector<Member>& get() const;
};
MemberList members_of(const Contents& contents);

// The contents of the store `bytes` of the board `board`; `whole` says whether every byte was a
// sound part of such a store, so that records may be added to its end.
KnownContents read_contents_store(std::string_view bytes, std::uint64_t board, bool& whole);
std::string contents_store_header(std::uint64_t board);
std::string contents_store_record(std::uint64_t board, const host::FileState& state,
                                  const Contents& contents);

}  // namespace travex
