// The run errors' numbers and texts, and the stops that the layers raise: a run error, the
// listing changed under the run, a break. Each travels as a thrown RunStop up to the one place
// that ends its unit of work: the run, or under -I one area.
#pragma once

#include <cstdint>

#include "dos/text.h"

namespace travex {

inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kBadRecordLength = 59;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kAdvancedFeatureUnavailable = 73;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;

enum class EndKind {
    normal,   // after the last phase: the page is kept
    partial,  // the board's index written, but one or more areas not published
    usage,    // no area number
    fatal,    // the listing changed under the run
    error,    // a run error
    signal,   // a break, SIGTERM or SIGHUP
    busy,     // another run publishes into the same directory
    failed,   // no area of the board could be published: nothing was put in place
};

struct RunStop {
    EndKind kind = EndKind::normal;
    int error = 0;              // the run error's number, for EndKind::error; the status, failed
    std::uint32_t address = 0;  // where it was raised, for EndKind::error
    int signal = 0;             // the signal number, for EndKind::signal
    Text diagnostic;            // what failed and why, for the operator; may be empty
};

// Where a run error was raised: the call site of `raise_error`, filled in by its default argument.
struct Site {
    const char* file;
    unsigned line;
};
inline Site here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return Site{file, line};
}

// The fixed message of a run error number; "Unprintable error" for a number without one.
const char* error_text(int number);

// The stable code of a raise site: a hash of its file in the upper half, its line in the lower.
std::uint32_t site_address(Site where);

// The one-line report of the error stop, CR LF first and last.
Text error_report(int number, std::uint32_t address);

[[noreturn]] void raise_error(int number, Site where = here());
// The same, saying what failed and why, in words for the operator.
[[noreturn]] void raise_error(int number, Text diagnostic, Site where = here());
// The listing no longer holds the line the scan found for a name.
[[noreturn]] void raise_fatal();
// Another run holds the directory the pages go into; `diagnostic` says which.
[[noreturn]] void raise_busy(Text diagnostic);

}  // namespace travex
