/*
 * Turns ProBoard's FILECFG.PRO, a file of fixed 266-byte records, into Area values. The
 * environment variable PROBOARD gives the directory, from which the file's name is built and
 * opened; a record's bytes then pass through read_record, which places and pads them, to
 * decode_area, which picks out the fields. read_area takes one record by number, while read_areas
 * takes them all together with the file's state. That state is what refuse_changed_config later
 * compares with the file on disk, so it has to be kept between the two calls.
 */
#include "area/area_record.h"

#include <algorithm>
#include <cmath>

#include "dos/run_stop.h"
#include "host/process.h"
#include "host/reading.h"
#include "io/names.h"

namespace travex {

namespace {

// Where each field lies in a record.
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kNameLength = 80;
constexpr std::size_t kListingPathOffset = 80;
constexpr std::size_t kDownloadDirOffset = 160;
constexpr std::size_t kPathLength = 80;
constexpr std::size_t kAccessLevelOffset = 240;  // 16 bits, little-endian
constexpr std::size_t kAccessFlagsOffset = 242;  // 4 bytes
// The flags before this end at byte 245; bytes 246 to 257 are not decoded.
constexpr std::size_t kMinimumAgeOffset = 258;
constexpr std::size_t kExcludedFlagsOffset = 259;  // 4 bytes
constexpr std::size_t kDateFormatOffset = 263;

// The cast keeps a byte above 0x7F from being sign-extended when it is widened, which would set
// every higher bit of a number built from it.
std::uint8_t byte_at(std::string_view record, std::size_t offset) {
    return static_cast<std::uint8_t>(record[offset]);
}

}  // namespace

// Bytes 2C 01 give 0x2C + (0x01 << 8) = 300. Nothing here checks the range, so offset + size must
// lie within `bytes`.
std::uint32_t little_endian(std::string_view bytes, std::size_t offset, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint32_t{byte_at(bytes, offset + i)} << (8 * i);
    return value;
}

Text environment_value(const Text& name) {
    if (name.empty() || name.find_first_of(" =") != Text::npos) raise_error(kIllegalFunctionCall);
    for (const std::string& entry : host::environment_entries()) {
        // The length test comes first so that the index of the "=" is valid; requiring "=" there
        // keeps PROBOARD from matching an entry such as PROBOARD2=X.
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=') {
            Text value;
            text_append(value, std::string_view(entry).substr(name.size() + 1));
            return value;
        }
    }
    // An unset variable and one set to nothing both come back empty, so callers cannot tell them
    // apart.
    return Text();
}

Text system_dir() {
    Text dir = environment_value("PROBOARD");
    // A Linux directory goes on with "/", so that the names made from it read as the sysop's own.
    const bool linux_dir = dir.find('/') != Text::npos && dir.find('\\') == Text::npos;
    // A path with both kinds of slash, or with neither, counts as a DOS one: "C:\PB" becomes
    // "C:\PB\", "/srv/pb" becomes "/srv/pb/".
    const char separator = linux_dir ? '/' : '\\';
    // The empty test must stay first, since back() needs a character. An unset PROBOARD therefore
    // yields "\" and not an empty name.
    if (dir.empty() || dir.back() != separator) text_append(dir, separator);
    return dir;
}

Text config_file_name() {
    return text_concat(system_dir(), kConfigFileName);
}

DosName config_file() {
    return canonical_name(config_file_name(), NameOrigin::typed);
}

// What tells the run where FILECFG.PRO is, for a failure to open it.
Text config_hint() {
    const Text dir = environment_value("PROBOARD");
    if (dir.empty()) return "PROBOARD is not set; set it to ProBoard's system directory";
    return "PROBOARD=" + dir;
}

std::int32_t record_number(float area_number) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(static_cast<double>(area_number));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too; the
    // cast below would be undefined for it. The bounds are compared as doubles because a float
    // cannot hold 2147483647.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) raise_error(kBadRecordNumber);
    return static_cast<std::int32_t>(rounded);
}

void read_record(RecordFile& file, std::int32_t number, char* area, std::size_t length) {
    const std::size_t record = file.record_length;
    if (length > record) raise_error(kBadRecordLength);
    if (number < 1) raise_error(kBadRecordNumber);
    // Records count from 1, so record 3 of 266 bytes starts at 532. The test above keeps the
    // subtraction from going negative and wrapping in the cast.
    const std::uint64_t position = static_cast<std::uint64_t>(number - 1) * record;
    // Positions are held to 32 bits: with 266-byte records the last number accepted is 16,146,494.
    if (position > 0xFFFFFFFFu) raise_error(kBadRecordNumber);
    const std::size_t got = file.read_at(position, area, length);
    // Callers pass uninitialised or reused buffers, so without this a short read would leave stray
    // bytes or the previous record's fields in the area.
    std::fill(area + got, area + length, '\0');
}

// `areas_in_file` and `config_bytes` stay 0 here, since one record cannot tell them; the readers
// below fill in what they know.
Area decode_area(std::string_view record, std::int32_t number) {
    Area area;
    area.number = number;
    area.name = clean_text(record.substr(kNameOffset, kNameLength));
    area.listing_path = clean_text(record.substr(kListingPathOffset, kPathLength));
    area.download_dir = clean_text(record.substr(kDownloadDirOffset, kPathLength));
    area.access_level = static_cast<std::uint16_t>(little_endian(record, kAccessLevelOffset, 2));
    area.access_flags = little_endian(record, kAccessFlagsOffset, 4);
    area.minimum_age = byte_at(record, kMinimumAgeOffset);
    area.excluded_flags = little_endian(record, kExcludedFlagsOffset, 4);
    area.date_format = byte_at(record, kDateFormatOffset);
    return area;
}

Area read_area(RunState& run, float area_number) {
    RecordFile file = open_records(run, config_file(), kRecordLength, config_hint());
    const std::int32_t number = record_number(area_number);
    char record[kRecordLength];
    read_record(file, number, record, kRecordLength);
    Area area = decode_area(std::string_view(record, kRecordLength), number);
    const std::uint64_t size = file.size();
    // The division drops a partial last record: 632 bytes count as 2. A number beyond this count
    // is not refused here but decodes from zeros.
    area.areas_in_file = static_cast<std::int64_t>(size / kRecordLength);
    area.config_bytes = size;
    return area;
}

AreaFile read_areas(RunState& run) {
    RecordFile file = open_records(run, config_file(), kRecordLength, config_hint());
    AreaFile read;
    // Taken before any record is read, so that a write during the loop shows up as a difference in
    // refuse_changed_config.
    host::state_of(file.file, read.state);
    // Must precede the count, which is exact only for a whole number of records.
    refuse_partial_config(file.size());
    const auto count = static_cast<std::int64_t>(file.size() / kRecordLength);
    std::vector<Area>& areas = read.areas;
    areas.reserve(static_cast<std::size_t>(count));
    char record[kRecordLength];
    for (std::int64_t n = 1; n <= count; ++n) {
        read_record(file, static_cast<std::int32_t>(n), record, kRecordLength);
        areas.push_back(
            decode_area(std::string_view(record, kRecordLength), static_cast<std::int32_t>(n)));
        areas.back().areas_in_file = count;
    }
    return read;
}

void refuse_partial_config(std::uint64_t bytes) {
    const Text name = kConfigFileName;
    // Zero needs its own test because it is also a multiple of the record length.
    if (bytes == 0) raise_error(kPermissionDenied, name + " is empty");
    if (bytes % kRecordLength != 0) {
        raise_error(kPermissionDenied, name + " is " + std::to_string(bytes) +
                                           " bytes, not a whole number of records: being "
                                           "written?");
    }
}

void refuse_changed_config(RunState& run, const host::FileState& read) {
    host::FileState now;
    // A file whose state cannot be had counts as changed. The nanoseconds help to tell a rewrite
    // of equal size within the same second.
    if (file_state(run, config_file(), now) && now.size == read.size &&
        now.modified_s == read.modified_s && now.modified_ns == read.modified_ns) {
        return;
    }
    raise_error(kPermissionDenied, Text(kConfigFileName) +
                                       " changed while the run read it: being written? The "
                                       "board is left as it was; run again");
}

bool is_board_area(const Area& area) {
    return !area.name.empty() && !listing_file(area).empty();
}

Text listing_file(const Area& area) {
    if (!area.listing_path.empty()) return area.listing_path;
    Text dir = area.download_dir;
    if (dir.empty()) return Text();
    // "C:\UP" and "C:\UP\" both lead to "C:\UP\FILES.BBS".
    if (text_right(dir, 1) != "\\") text_append(dir, '\\');
    text_append(dir, "FILES.BBS");
    return dir;
}

}  // namespace travex
