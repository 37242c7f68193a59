// Files of fixed-length records on a channel, read by position: ProBoard's configuration is one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/dos_name.h"
#include "text/text.h"

namespace travex {

// Opens the regular file `name` for record reads of `record_length` bytes, denying writes.
void open_records(int channel, const DosName& name, std::size_t record_length);
void open_records(int channel, const Text& name, std::size_t record_length);
std::size_t record_length(int channel);
// The size of the file open on a channel, when it is a regular file; else 0.
std::uint64_t file_size(int channel);
// Reads up to `length` bytes at `offset` of a records channel; the count read.
std::size_t read_at(int channel, std::uint64_t offset, char* area, std::size_t length);

}  // namespace travex
