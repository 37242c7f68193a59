/*
 * Reads what the process inherits from the host through the C library. clock_seconds asks
 * source_date_epoch first and the real clock only when that gives 0, so a variable that is unset,
 * empty, negative or malformed means the present time.
 */
#include "host/process.h"

#include <cstdlib>
#include <ctime>

extern char** environ;

namespace travex::host {

std::vector<std::string> environment_entries() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

void settle_time_zone() {
    if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

std::int64_t source_date_epoch() {
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH"); fixed != nullptr && *fixed != '\0') {
        char* end = nullptr;
        const long long seconds = std::strtoll(fixed, &end, 10);
        // The whole text has to be a number: "12x" leaves end at the x and gives 0.
        if (*end == '\0' && seconds >= 0) return seconds;
    }
    return 0;
}

std::int64_t clock_seconds() {
    const std::int64_t fixed = source_date_epoch();
    return fixed > 0 ? fixed : static_cast<std::int64_t>(std::time(nullptr));
}

void pause_briefly() {
    timespec quarter{0, 250'000'000};
    nanosleep(&quarter, nullptr);
}

}  // namespace travex::host
