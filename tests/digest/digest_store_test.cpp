// The store of digests: what a sound store holds is read back, and a store of another board, or
// any record that fails its check, is not believed.
#include <gtest/gtest.h>

#include <string>

#include "digest/digest_store.h"

namespace travex {
namespace {

// Both the identity and the size depend on the inode, so states of different inodes never compare
// equal and a mixed-up record would show.
host::FileState state_of(std::uint64_t inode) {
    host::FileState state;
    state.identity = {7, inode};
    state.size = 1000 + inode;
    state.modified_s = 1700000000;
    state.modified_ns = 5;
    state.changed_s = 1700000001;
    state.changed_ns = 999999999;
    return state;
}

Digest digest_of(const std::string& bytes) {
    Sha256 sha;
    sha.add(bytes.data(), bytes.size());
    return sha.finish();
}

TEST(DigestStore, ReadsBackWhatWasWrittenAndBelievesNothingElse) {
    // This is the published SHA-256 test value for "abc". It ties the hash to the standard; the
    // other checks compare digest_of only with itself.
    EXPECT_EQ(digest_hex(digest_of("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::uint64_t board = 42;
    // The board number goes into the header and into each record, and the reader is given it again
    // to check against.
    const std::string store = digest_store_header(board) +
                              digest_store_record(board, state_of(1), digest_of("one")) +
                              digest_store_record(board, state_of(2), digest_of("two")) +
                              digest_store_record(board, state_of(3), digest_of("three"));
    bool whole = false;
    StoredDigests known = read_digest_store(store, board, whole);
    EXPECT_TRUE(whole);
    ASSERT_EQ(known.size(), 3u);
    for (std::size_t i = 0; i < known.size(); ++i) {
        // Index 0 holds the state made from inode 1, hence the i + 1.
        EXPECT_EQ(known.state(i), state_of(i + 1)) << "in the store's order";
    }
    EXPECT_EQ(known.digest(1), digest_of("two"));
    EXPECT_EQ(known.digest(2), digest_of("three"));

    struct Case {
        const char* what;
        std::string bytes;
        std::uint64_t board;
        std::size_t believed;
    };
    std::string flipped = store;
    flipped[flipped.size() - 40] ^= 1;  // in the third record's digest
    // Damage costs only what it touches here: a cut or changed third record leaves the first two
    // believed, while a bad header or another board's number leaves none.
    const Case cases[] = {
        {"another board's", store, 43, 0},
        {"cut in its third record", store.substr(0, store.size() - 10), board, 2},
        {"a byte of a digest changed", flipped, board, 2},
        {"cut in its header", store.substr(0, 20), board, 0},
        {"garbage", std::string(store.size(), '\x5A'), board, 0},
        {"empty", "", board, 0},
    };
    for (const Case& c : cases) {
        // The flag is still true from the sound read above, so the first case also shows that the
        // reader clears it. An empty store is not whole either.
        known = read_digest_store(c.bytes, c.board, whole);
        EXPECT_FALSE(whole) << c.what;
        EXPECT_EQ(known.size(), c.believed) << c.what;
        // Where two records survive, the second must still carry its own digest, not merely be
        // counted.
        if (c.believed == 2) {
            EXPECT_EQ(known.digest(1), digest_of("two")) << c.what;
        }
    }
}

}  // namespace
}  // namespace travex
