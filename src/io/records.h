// Files of fixed-length records, read by position: ProBoard's configuration is one. A record
// file owns its open file and closes it when it goes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/dos_name.h"
#include "host/host_file.h"
#include "io/run_state.h"

namespace travex {

struct RecordFile {
    RunState* run = nullptr;
    DosName name;
    host::HostFile file;
    std::size_t record_length = 0;

    // The size of the file.
    std::uint64_t size() const;
    // Reads up to `length` bytes at `offset`; the count read.
    std::size_t read_at(std::uint64_t offset, char* area, std::size_t length);
};

// Opens the regular file `name` for record reads of `record_length` bytes, denying writes. A
// failure to open it says `hint` after its reason.
RecordFile open_records(RunState& run, const DosName& name, std::size_t record_length,
                        const Text& hint = Text());

}  // namespace travex
