/*
 * Hashes a file's state for find_record's table, multiplying after each field so that their order
 * counts.
 */
#include "run/state_index.h"

namespace travex {

std::uint64_t state_hash(const host::FileState& s) {
    std::uint64_t h = s.identity.inode * 0x9E3779B97F4A7C15ull ^ s.identity.device;
    for (const std::int64_t n : {static_cast<std::int64_t>(s.size), s.modified_s, s.modified_ns,
                                 s.changed_s, s.changed_ns}) {
        h = (h ^ static_cast<std::uint64_t>(n)) * 0x9E3779B97F4A7C15ull;
    }
    // Brings high bits down, because find_record's mask keeps only low ones.
    return h ^ (h >> 32);
}

}  // namespace travex
