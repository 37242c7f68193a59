// The file area's record in ProBoard's "FILECFG.PRO": the system directory from PROBOARD, the
// record read by number, and the listing path taken from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/text.h"

namespace travex {

inline constexpr std::size_t kRecordLength = 266;
inline constexpr std::size_t kNameFieldLength = 80;
inline constexpr std::size_t kListingPathOffset = 80;
inline constexpr std::size_t kFilePathOffset = 160;
inline constexpr std::size_t kPathFieldLength = 80;

struct AreaRecord {
    std::array<char, kRecordLength> bytes{};
    std::int64_t areas_in_file = 0;  // how many records FILECFG.PRO held when this one was read
};

// The value of an environment variable, matched by exact case; empty when unset.
Text environment_value(const Text& name);
// PROBOARD made to end in "\".
Text system_dir();
Text config_file_name();
// The area number rounded half to even; outside 32 bits it stops the run with 63.
std::int32_t record_number(float area_number);

void read_record(int channel, std::int32_t number, char* area, std::size_t length);
void read_area_record(float area_number, AreaRecord& record);
// Every record of FILECFG.PRO, 1 to the last, read in one open.
std::vector<AreaRecord> read_area_records();
// The area's name: the cleaned first field.
Text area_name(const AreaRecord& record);

// The cleaned listing path field; its NULs become spaces in the record.
Text listing_path(AreaRecord& record);
// The area's download directory: the cleaned file path field; empty when it has none.
Text download_dir(const AreaRecord& record);
// The listing the area uses: its listing path, or FILES.BBS in its file path when that is empty.
Text listing_file(AreaRecord& record);

}  // namespace travex
