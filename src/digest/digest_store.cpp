/*
 * Writes and reads the bytes of a digest store: a 32-byte header, then records of 96 bytes, each
 * of the two ending in a 64-bit check of the bytes before it. The check starts from the board's
 * number, so another board's records do not pass for this one's. Reading rebuilds the expected
 * header and checks and compares them with what is there. The StoredDigests it gives is a view
 * into the caller's bytes, which must outlive it.
 */
#include "digest/digest_store.h"

#include <bit>
#include <cstring>

namespace travex {

namespace {

constexpr std::string_view kMagic = "travex digests 2";  // 16 bytes
// The magic, the board's number and the check. A magic of another length would make every header
// fail its comparison.
constexpr std::size_t kHeaderSize = 16 + 8 + 8;

void put64(std::string& out, std::uint64_t n) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// Copied rather than read through a pointer, as `at` need not be aligned. Nothing is checked here:
// `at + 8` must lie within `bytes`.
std::uint64_t get64(std::string_view bytes, std::size_t at) {
    std::uint64_t n = 0;
    std::memcpy(&n, bytes.data() + at, 8);
    if constexpr (std::endian::native == std::endian::big) n = __builtin_bswap64(n);
    return n;
}

}  // namespace

// The order of the fields is the store's format: `state_at` reads them back at offsets 0, 8 and so
// on to 48, so the two change together. Negative times survive the casts both ways.
void append_state(std::string& out, const host::FileState& state) {
    for (const std::uint64_t n : {state.identity.device, state.identity.inode, state.size,
                                  static_cast<std::uint64_t>(state.modified_s),
                                  static_cast<std::uint64_t>(state.modified_ns),
                                  static_cast<std::uint64_t>(state.changed_s),
                                  static_cast<std::uint64_t>(state.changed_ns)}) {
        put64(out, n);
    }
}

host::FileState state_at(std::string_view bytes, std::size_t at) {
    host::FileState state;
    state.identity.device = get64(bytes, at);
    state.identity.inode = get64(bytes, at + 8);
    state.size = get64(bytes, at + 16);
    state.modified_s = static_cast<std::int64_t>(get64(bytes, at + 24));
    state.modified_ns = static_cast<std::int64_t>(get64(bytes, at + 32));
    state.changed_s = static_cast<std::int64_t>(get64(bytes, at + 40));
    state.changed_ns = static_cast<std::int64_t>(get64(bytes, at + 48));
    return state;
}

std::uint64_t store_check(std::uint64_t board, std::string_view bytes) {
    // Eight bytes at a time, each folded in by a multiply and a shift (the mixer of splitmix64).
    const auto mix = [](std::uint64_t h, std::uint64_t word) {
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 31);
    };
    // The length goes in first, since the tail below does not tell missing bytes from zero ones.
    std::uint64_t h = mix(board, bytes.size() * 0x9E3779B97F4A7C15ull);
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) h = mix(h, get64(bytes, at));
    std::uint64_t tail = 0;
    // Taken from the last byte backwards, so that the first lands lowest, as in `get64`: left-over
    // bytes 01 02 give 0x0201. With nothing left over, as after a record's 88 bytes, the tail is 0
    // and is still mixed in.
    for (std::size_t i = bytes.size(); i > at; --i) {
        tail = tail << 8 | static_cast<unsigned char>(bytes[i - 1]);
    }
    h = mix(h, tail) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

std::string digest_store_header(std::uint64_t board) {
    std::string header(kMagic);
    put64(header, board);
    // The check is worked out before `put64` appends it, so it covers the 24 bytes already there.
    put64(header, store_check(board, header));
    return header;
}

std::string digest_store_record(std::uint64_t board, const host::FileState& state,
                                const Digest& digest) {
    std::string record;
    append_state(record, state);
    record.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    put64(record, store_check(board, record));
    return record;
}

Digest StoredDigests::digest(std::size_t i) const {
    Digest digest;
    std::memcpy(digest.data(), records.data() + i * kDigestRecord + kStateBytes, digest.size());
    return digest;
}

StoredDigests read_digest_store(std::string_view bytes, std::uint64_t board, bool& whole) {
    whole =
        bytes.size() >= kHeaderSize && bytes.substr(0, kHeaderSize) == digest_store_header(board);
    if (!whole) return {};
    std::size_t at = kHeaderSize;
    // Stops at the first record that fails, even if sound ones follow. A store of 234 bytes with
    // two sound records leaves `at` at 32 + 2 * 96 = 224, so both are given and `whole` is false
    // for the 10 bytes over.
    for (; at + kDigestRecord <= bytes.size(); at += kDigestRecord) {
        const std::string_view record = bytes.substr(at, kDigestRecord);
        if (get64(record, kDigestRecord - 8) !=
            store_check(board, record.substr(0, kDigestRecord - 8))) {
            break;
        }
    }
    // A header with no records after it counts as whole.
    whole = at == bytes.size();
    return {bytes.substr(kHeaderSize, at - kHeaderSize)};
}

}  // namespace travex
