// A store of the board's state directory that grows by what is new, as the digests and the
// archives' contents are kept: one that is missing or not sound to its end is begun anew with
// what was sound of it, records made are added to its end in batches, and it is written anew, in
// one rename, only when more than a quarter of its records are of files that are gone or changed.
// A store that cannot be written costs a warning: the next run reads those files again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/fd.h"
#include "io/run_state.h"

namespace travex {

struct GrowingStore {
    int state = -1;                    // the state directory
    const char* name = nullptr;        // the store's file there
    const char* kept = nullptr;        // what it keeps, and what the next run reads again without
    const char* read_again = nullptr;  // it, for the warning
    std::size_t records = 0;           // in the store: those read, and those added since
    // Of the records, in the store's order, those this run found or added: what a store written
    // anew keeps; and how many they are.
    std::vector<bool> used = {};
    std::size_t live = 0;
    bool saving = true;        // false once it could not be written
    host::Fd adding = {};      // open to add to once a batch went to its end
    std::string waiting = {};  // records not added yet
};

// The store as read: `records` records, none used yet.
void read_records(GrowingStore& store, std::size_t records);
// The run found the record at `at`, which the store is to keep.
void mark_used(GrowingStore& store, std::size_t at);
// Writes the store anew as `bytes`, a header and `records` records.
void write_store(RunState& run, GrowingStore& store, const std::string& bytes, std::size_t records);
// Takes `record`, which the store keeps, for its end, where it goes with the records waiting once
// they are `batch` bytes or more.
void add_record(RunState& run, GrowingStore& store, std::string_view record, std::size_t batch);
// Adds the records waiting to the store's end.
void add_waiting(RunState& run, GrowingStore& store);
// Whether the store is to be written anew at the end of the run: more than a quarter of its
// records are not among those the run used or made.
bool mostly_dead(const GrowingStore& store);

}  // namespace travex
