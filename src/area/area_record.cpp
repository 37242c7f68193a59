#include "area/area_record.h"

#include <algorithm>
#include <cmath>

#include "host/process.h"
#include "text/channels.h"
#include "text/run_stop.h"

namespace travex {

Text environment_value(const Text& name) {
    if (name.empty() || name.find_first_of(" =") != Text::npos) raise_error(kIllegalFunctionCall);
    for (const std::string& entry : host::environment_entries()) {
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=') {
            Text value;
            text_append(value, std::string_view(entry).substr(name.size() + 1));
            return value;
        }
    }
    return Text();
}

Text system_dir() {
    Text dir = environment_value("PROBOARD");
    if (text_right(dir, 1) != "\\") text_append(dir, '\\');
    return dir;
}

Text config_file_name() {
    return text_concat(system_dir(), "FILECFG.PRO");
}

std::int32_t record_number(float area_number) {
    const double rounded = std::nearbyint(static_cast<double>(area_number));
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) raise_error(kBadRecordNumber);
    return static_cast<std::int32_t>(rounded);
}

void read_record(int channel, std::int32_t number, char* area, std::size_t length) {
    if (channel_kind(channel) != ChannelKind::records) raise_error(kBadFileMode);
    const std::size_t record = record_length(channel);
    if (length > record) raise_error(kBadRecordLength);
    if (number < 1) raise_error(kBadRecordNumber);
    const std::uint64_t position = static_cast<std::uint64_t>(number - 1) * record;
    if (position > 0xFFFFFFFFu) raise_error(kBadRecordNumber);
    const std::size_t got = read_at(channel, position, area, length);
    std::fill(area + got, area + length, '\0');
}

void read_area_record(float area_number, AreaRecord& record) {
    open_records(kConfigChannel, config_file_name(), kRecordLength);
    const std::int32_t number = record_number(area_number);
    read_record(kConfigChannel, number, record.bytes.data(), kRecordLength);
    record.areas_in_file = static_cast<std::int64_t>(file_size(kConfigChannel) / kRecordLength);
    close_channel(kConfigChannel);
}

std::vector<AreaRecord> read_area_records() {
    open_records(kConfigChannel, config_file_name(), kRecordLength);
    const auto count = static_cast<std::int64_t>(file_size(kConfigChannel) / kRecordLength);
    std::vector<AreaRecord> records(static_cast<std::size_t>(count));
    for (std::int64_t n = 1; n <= count; ++n) {
        AreaRecord& record = records[static_cast<std::size_t>(n - 1)];
        read_record(kConfigChannel, static_cast<std::int32_t>(n), record.bytes.data(),
                    kRecordLength);
        record.areas_in_file = count;
    }
    close_channel(kConfigChannel);
    return records;
}

Text area_name(const AreaRecord& record) {
    return clean_text(std::string_view(record.bytes.data(), kNameFieldLength));
}

Text listing_path(AreaRecord& record) {
    char* field_start = record.bytes.data() + kListingPathOffset;
    Text field(field_start, kPathFieldLength);
    const Text cleaned = clean_text_in_place(field);
    std::copy(field.begin(), field.end(), field_start);
    return cleaned;
}

Text download_dir(const AreaRecord& record) {
    return clean_text(std::string_view(record.bytes.data() + kFilePathOffset, kPathFieldLength));
}

Text listing_file(AreaRecord& record) {
    const Text listing = listing_path(record);
    if (!listing.empty()) return listing;
    Text dir = download_dir(record);
    if (dir.empty()) return Text();
    if (text_right(dir, 1) != "\\") text_append(dir, '\\');
    text_append(dir, "FILES.BBS");
    return dir;
}

}  // namespace travex
