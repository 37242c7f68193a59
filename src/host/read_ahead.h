// The rows of a listing read ahead on helper threads while the run writes the rows before them.
// Each row is read as the row itself would read it: the file opened, locked against writers, read
// at the row's offset and closed; only earlier, and several rows at a time. The run takes them in
// order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/directories.h"

namespace travex::host {

struct AheadRow {
    std::uint64_t offset = 0;
    std::size_t length = 0;  // the most bytes to read
};

// Starts reading `rows` of the regular file `name`, when the process has a processor to spare;
// false when nothing was started. Stops any read-ahead before.
bool start_read_ahead(const HostName& name, std::vector<AheadRow> rows);

// The next row's bytes when it is `name` at `offset` and it was read without a fault: its `got`
// bytes copied to `buffer` (which holds the row's length), `at_end` when the file ended within
// them. Otherwise false, and the read-ahead stops: the caller reads the row itself, so that a
// fault is met, and reported, as the row's own.
bool take_read_ahead(const HostName& name, std::uint64_t offset, char* buffer, std::size_t& got,
                     bool& at_end);

// Stops the helpers and waits for them; nothing of theirs is left open.
void stop_read_ahead();

}  // namespace travex::host
