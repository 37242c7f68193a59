#include "digest/digest_store.h"

#include <cstring>

namespace travex {

namespace {

constexpr std::string_view kMagic = "travex digests 1";  // 16 bytes
constexpr std::size_t kHeaderSize = 16 + 8 + 8;
constexpr std::size_t kRecordSize = 7 * 8 + 32 + 8;

void put64(std::string& out, std::uint64_t n) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

std::uint64_t get64(std::string_view bytes, std::size_t at) {
    std::uint64_t n = 0;
    for (int i = 7; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(bytes[at + i]);
    return n;
}

// The check of `bytes` in the store of `board`: the first eight bytes of their SHA-256.
std::uint64_t check_of(Sha256& sha, std::uint64_t board, std::string_view bytes) {
    std::string number;
    put64(number, board);
    sha.add(number.data(), number.size());
    sha.add(bytes.data(), bytes.size());
    const Digest digest = sha.finish();
    std::uint64_t n = 0;
    for (int i = 7; i >= 0; --i) n = n << 8 | digest[i];
    return n;
}

}  // namespace

std::string digest_store_header(std::uint64_t board) {
    std::string header(kMagic);
    put64(header, board);
    Sha256 sha;
    put64(header, check_of(sha, board, header));
    return header;
}

std::string digest_store_record(std::uint64_t board, const host::FileState& state,
                                const Digest& digest, Sha256& sha) {
    std::string record;
    for (const std::uint64_t n : {state.identity.device, state.identity.inode, state.size,
                                  static_cast<std::uint64_t>(state.modified_s),
                                  static_cast<std::uint64_t>(state.modified_ns),
                                  static_cast<std::uint64_t>(state.changed_s),
                                  static_cast<std::uint64_t>(state.changed_ns)}) {
        put64(record, n);
    }
    record.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    put64(record, check_of(sha, board, record));
    return record;
}

KnownDigests read_digest_store(std::string_view bytes, std::uint64_t board, bool& whole) {
    KnownDigests known;
    whole =
        bytes.size() >= kHeaderSize && bytes.substr(0, kHeaderSize) == digest_store_header(board);
    if (!whole) return known;
    Sha256 sha;
    known.reserve((bytes.size() - kHeaderSize) / kRecordSize);
    std::size_t at = kHeaderSize;
    for (; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        const std::string_view record = bytes.substr(at, kRecordSize);
        if (get64(record, kRecordSize - 8) !=
            check_of(sha, board, record.substr(0, kRecordSize - 8))) {
            break;
        }
        host::FileState state;
        state.identity.device = get64(record, 0);
        state.identity.inode = get64(record, 8);
        state.size = get64(record, 16);
        state.modified_s = static_cast<std::int64_t>(get64(record, 24));
        state.modified_ns = static_cast<std::int64_t>(get64(record, 32));
        state.changed_s = static_cast<std::int64_t>(get64(record, 40));
        state.changed_ns = static_cast<std::int64_t>(get64(record, 48));
        Digest digest;
        std::memcpy(digest.data(), record.data() + 56, digest.size());
        known[state] = digest;
    }
    whole = at == bytes.size();
    return known;
}

}  // namespace travex
