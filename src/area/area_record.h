// The file areas of ProBoard's "FILECFG.PRO": the system directory from PROBOARD, the records
// read by number, and each record decoded once into an Area. Only this module knows where a
// field lies in a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dos/dos_name.h"
#include "dos/text.h"
#include "host/host_file.h"
#include "io/records.h"
#include "io/run_state.h"

namespace travex {

inline constexpr const char* kConfigFileName = "FILECFG.PRO";
inline constexpr std::size_t kRecordLength = 266;

struct Area {
    std::int32_t number = 0;  // the record's number
    Text name;                // each text field cleaned
    Text listing_path;
    Text download_dir;
    std::uint16_t access_level = 0;
    std::uint32_t access_flags = 0;  // a caller must have every one; flag A the highest bit
    std::uint8_t minimum_age = 0;
    std::uint32_t excluded_flags = 0;  // a caller must have none of these
    std::uint8_t date_format = 0;      // 0 MM/DD/YY, 1 YY/MM/DD, 2 DD/MM/YY
    std::int64_t areas_in_file = 0;    // how many records FILECFG.PRO held when this one was read
    std::uint64_t config_bytes = 0;    // FILECFG.PRO's size when read_area read the record
};

// The value of an environment variable, matched by exact case; empty when unset.
Text environment_value(const Text& name);
// PROBOARD made to end in "\", or in "/" when it is written as a Linux directory.
Text system_dir();
Text config_file_name();
// FILECFG.PRO's name as the name rules take it: PROBOARD is typed by the operator.
DosName config_file();
// The area number rounded half to even; outside 32 bits it stops the run with 63.
std::int32_t record_number(float area_number);

// The unsigned little-endian number of `size` bytes (at most 4) at `offset`, as ProBoard's files
// store their numbers and flags.
std::uint32_t little_endian(std::string_view bytes, std::size_t offset, std::size_t size);

// Reads record `number` into `area`, zeros past the end of the file.
void read_record(RecordFile& file, std::int32_t number, char* area, std::size_t length);
// The fields of one record of kRecordLength bytes.
Area decode_area(std::string_view record, std::int32_t number);
Area read_area(RunState& run, float area_number);
// Every area of FILECFG.PRO, 1 to the last, read in one open, and the file's state then.
struct AreaFile {
    std::vector<Area> areas;
    host::FileState state;
};
AreaFile read_areas(RunState& run);
// For the board, which takes an area that is not in the file for one that is gone: stops the
// run with 70 when FILECFG.PRO of `bytes` is empty or ends inside a record, as it does while the
// board's setup program writes it.
void refuse_partial_config(std::uint64_t bytes);
// The same when FILECFG.PRO is no longer of the size and time it had when it was read (`read`).
void refuse_changed_config(RunState& run, const host::FileState& read);

// The listing the area uses: its listing path, or FILES.BBS in its download directory when that
// is empty; empty when it has neither.
Text listing_file(const Area& area);
// An area of FILECFG.PRO as the board reads it: one with a name, and a listing or a download
// directory.
bool is_board_area(const Area& area);

}  // namespace travex
