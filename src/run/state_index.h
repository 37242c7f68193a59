// Where a store's records are found by their file's state. A run looks its files up in the order
// the last run found them, so each is looked for first just after the last one found, and in a
// table by state only when it is not there; the table is made at the first such miss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/host_file.h"

namespace travex {

inline constexpr std::size_t kNotKnown = static_cast<std::size_t>(-1);

struct StateIndex {
    std::size_t next = 0;              // the record after the last one found
    std::vector<std::uint32_t> slots;  // open addressing: a record's place + 1, or 0 for none
    std::size_t indexed = 0;           // records in `slots`: the first so many of the store's
};

std::uint64_t state_hash(const host::FileState& state);

// The place among the first `among` of `records` (each, by [], with its file's `state`) of the
// record of `state`, or kNotKnown. A run adds a record only for a state it did not find there, so
// that where `among` takes in the records added this run a store holds one of each. Records taken
// in since the table was made go into it at the next miss.
template <typename Records>
std::size_t find_record(StateIndex& index, const Records& records, const host::FileState& state,
                        std::size_t among) {
    if (index.next < among && records[index.next].state == state) return index.next++;
    if (index.indexed < among) {
        if ((among + 1) * 2 > index.slots.size()) {
            std::size_t size = 64;
            while (size < among * 4) size *= 2;
            index.slots.assign(size, 0);
            index.indexed = 0;
        }
        const std::size_t mask = index.slots.size() - 1;
        for (; index.indexed < among; ++index.indexed) {
            std::size_t at = state_hash(records[index.indexed].state) & mask;
            while (index.slots[at] != 0 &&
                   !(records[index.slots[at] - 1].state == records[index.indexed].state)) {
                at = (at + 1) & mask;
            }
            index.slots[at] = static_cast<std::uint32_t>(index.indexed + 1);
        }
    }
    if (index.slots.empty()) return kNotKnown;
    const std::size_t mask = index.slots.size() - 1;
    for (std::size_t at = state_hash(state) & mask; index.slots[at] != 0; at = (at + 1) & mask) {
        if (index.slots[at] <= among && records[index.slots[at] - 1].state == state) {
            index.next = index.slots[at];
            return index.slots[at] - 1;
        }
    }
    return kNotKnown;
}

}  // namespace travex
