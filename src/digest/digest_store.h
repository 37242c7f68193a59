// The digests a board's runs have made, as the state directory keeps them: each file's SHA-256 by
// the file's state (device, inode, size, and the times of its last write and change, to the
// nanosecond), so that a file that did not change is never read again. The store's bytes are a
// header naming the board it belongs to and records added as they are made, each with a check;
// a foreign header or a record that fails its check ends what is believed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "digest/sha256.h"
#include "host/host_file.h"

namespace travex {

inline constexpr const char* kDigestFile = "digests";

// A record of the store: a file's state and its digest. In the store's order.
struct KnownDigest {
    host::FileState state;
    Digest digest;
};
using KnownDigests = std::vector<KnownDigest>;

// What the state directory's stores share: a file's state as kStateBytes little-endian bytes, and
// the check of a record of the board `board`: a 64-bit hash of the board's number and the record,
// made for speed. It catches a torn or damaged record, not one forged: the stores are the run's
// own, in a directory of mode 0700.
inline constexpr std::size_t kStateBytes = 7 * 8;
void append_state(std::string& out, const host::FileState& state);
host::FileState state_at(std::string_view bytes, std::size_t at);
std::uint64_t store_check(std::uint64_t board, std::string_view record);

// The sound records of a store, read where its bytes are, so that a run holds no copy of them.
inline constexpr std::size_t kDigestRecord = kStateBytes + 32 + 8;
struct StoredDigests {
    std::string_view records;  // whole records, each of which passed its check
    std::size_t size() const { return records.size() / kDigestRecord; }
    host::FileState state(std::size_t i) const { return state_at(records, i * kDigestRecord); }
    Digest digest(std::size_t i) const;
    std::string_view record(std::size_t i) const {  // its bytes, check and all
        return records.substr(i * kDigestRecord, kDigestRecord);
    }
};

// The records of the store `bytes` of the board `board`, as sound as they are from its start;
// `whole` says whether every byte was a sound part of such a store (else it is to be written
// anew before anything is added).
StoredDigests read_digest_store(std::string_view bytes, std::uint64_t board, bool& whole);
// The bytes a store of `board` begins with, and those of one record.
std::string digest_store_header(std::uint64_t board);
std::string digest_store_record(std::uint64_t board, const host::FileState& state,
                                const Digest& digest);

}  // namespace travex
