/*
 * Tracks which records of a store are in use and puts new ones into its file. After a read sets
 * the count, the run marks the old records it found and adds new ones, which gather in memory
 * until a batch goes to the file's end. A rewrite replaces the file instead and drops that batch.
 * The first failed write ends saving through `stop_saving`, after which the writers return early.
 */
#include "run/growing_store.h"

#include <algorithm>

#include "host/regular_files.h"
#include "host/site.h"

namespace travex {

namespace {

void stop_saving(RunState& run, GrowingStore& store, const host::HostStatus& status) {
    run.console.warn(std::string(host::kStateDirectory) + "/" + store.name + ": " + store.kept +
                     " cannot be kept (" + host::reason(status) + "); the next run reads " +
                     store.read_again + " again");
    store.saving = false;
    store.adding.reset();
    store.waiting.clear();
}

}  // namespace

void read_records(GrowingStore& store, std::size_t records) {
    store.records = records;
    store.used.assign(records, false);
    store.live = 0;
}

void mark_used(GrowingStore& store, std::size_t at) {
    if (store.used[at]) return;
    store.used[at] = true;
    ++store.live;
}

void write_store(RunState& run, GrowingStore& store, const std::string& bytes,
                 std::size_t records) {
    if (!store.saving) return;
    // A descriptor kept open would still lead to the file the rename replaced; the waiting records
    // go too, so `bytes` must already hold them.
    store.adding.reset();
    store.waiting.clear();
    if (const host::HostStatus status = host::write_state_file(store.state, store.name, bytes);
        !status.ok()) {
        stop_saving(run, store, status);
        return;
    }
    store.records = records;
}

void add_record(RunState& run, GrowingStore& store, std::string_view record, std::size_t batch) {
    ++store.records;
    store.used.push_back(true);
    ++store.live;
    if (!store.saving) return;
    store.waiting += record;
    if (store.waiting.size() >= batch) add_waiting(run, store);
}

void add_waiting(RunState& run, GrowingStore& store) {
    if (!store.saving || store.waiting.empty()) return;
    host::HostStatus status;
    if (!store.adding.valid()) {
        status = host::open_state_for_adding(store.state, store.name, store.adding);
    }
    if (status.ok()) status = host::add_bytes(store.adding.get(), store.waiting);
    if (!status.ok()) return stop_saving(run, store, status);
    store.waiting.clear();
}

bool mostly_dead(const GrowingStore& store) {
    // With 8 records, 6 live give 2 * 4 = 8, not more than 8, so no rewrite; 5 live give 12 and
    // one. The `min` keeps the unsigned subtraction from wrapping.
    return (store.records - std::min(store.live, store.records)) * 4 > store.records;
}

}  // namespace travex
