// Finding a store's records by their file's state: in the last run's order without a table, in
// any other order through it, and records added during the run found as well.
#include <gtest/gtest.h>

#include <vector>

#include "run/state_index.h"

namespace travex {
namespace {

struct Record {
    host::FileState state;
};

host::FileState state_of(std::uint64_t inode) {
    host::FileState state;
    state.identity = {9, inode};
    state.size = inode % 7;
    state.changed_ns = static_cast<std::int64_t>(inode * 3);
    return state;
}

TEST(StateIndex, FindsEachRecordInAnyOrderAndThoseAddedOnTheWay) {
    std::vector<Record> records;
    for (std::uint64_t i = 0; i < 1000; ++i) records.push_back({state_of(i)});

    StateIndex in_order;
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(find_record(in_order, records, records[i].state, records.size()), i);
    }
    EXPECT_TRUE(in_order.slots.empty()) << "the last run's order needs no table";

    StateIndex index;
    for (std::size_t i = records.size(); i-- > 0;) {
        ASSERT_EQ(find_record(index, records, records[i].state, records.size()), i) << "backwards";
    }
    host::FileState changed = state_of(5);
    changed.modified_ns += 1;
    EXPECT_EQ(find_record(index, records, changed, records.size()), kNotKnown)
        << "a file written since";
    EXPECT_EQ(find_record(index, records, state_of(5000), records.size()), kNotKnown);

    // A file read this run is found by the next area that lists it, past the table's growth.
    for (std::uint64_t i = 5000; i < 9000; ++i) {
        ASSERT_EQ(find_record(index, records, state_of(i), records.size()), kNotKnown);
        records.push_back({state_of(i)});
        ASSERT_EQ(find_record(index, records, state_of(i), records.size()), i - 4000);
    }
    EXPECT_EQ(find_record(index, records, state_of(6000), 1000), kNotKnown)
        << "what the store did not have, where only that is asked for";
    EXPECT_EQ(find_record(index, records, state_of(6000), records.size()), 2000u);
    for (std::uint64_t i = 5000; i < 9000; i += 97) {
        EXPECT_EQ(find_record(index, records, state_of(i), records.size()), i - 4000);
    }
}

TEST(StateIndex, AnEmptyStoreKnowsNothing) {
    std::vector<Record> none;
    StateIndex index;
    EXPECT_EQ(find_record(index, none, state_of(1), none.size()), kNotKnown);
}

}  // namespace
}  // namespace travex
