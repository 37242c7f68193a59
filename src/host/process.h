// The process as the host hands it over: its environment and its clock, and the short pause
// before the key wait.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace travex::host {

// The environment entries in order, each "NAME=value" as the host keeps it.
std::vector<std::string> environment_entries();

void pause_briefly();

// Names the host's own time zone in TZ when nothing does: without TZ, the C library reads the
// zone's file again at every conversion of a local time, which libarchive makes for each member
// of an archive dated in DOS form.
void settle_time_zone();

// The time now in seconds since 1970, UTC; SOURCE_DATE_EPOCH when it is set, so that a build or
// a test can make the same pages twice.
std::int64_t clock_seconds();
// SOURCE_DATE_EPOCH when it is set, else 0: the time of a page that shows nothing with a time.
std::int64_t source_date_epoch();

}  // namespace travex::host
