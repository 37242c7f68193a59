/*
 * Builds the RunStop values that end a unit of work and the texts that report them. Each raise
 * function throws a filled RunStop; for run errors site_address packs the call site into 32 bits,
 * which error_report later prints as two hexadecimal halves.
 */
#include "dos/run_stop.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

namespace travex {

namespace {

// The count must match the list: a larger one would add entries with number 0 and a null text,
// which error_text(0) would return.
constexpr std::array<std::pair<int, const char*>, 20> kErrorTexts = {{
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kTypeMismatch, "Type mismatch"},
    {kOutOfStringSpace, "Out of string space"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kDeviceIoError, "Device I/O error"},
    {kBadRecordLength, "Bad record length"},
    {kDiskFull, "Disk full"},
    {kInputPastEnd, "Input past end of file"},
    {kBadRecordNumber, "Bad record number"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kAdvancedFeatureUnavailable, "Advanced feature unavailable"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
}};

}  // namespace

const char* error_text(int number) {
    for (const auto& [code, text] : kErrorTexts) {
        if (code == number) return text;
    }
    return "Unprintable error";
}

std::uint32_t site_address(Site where) {
    std::string_view file = where.file;
    if (const std::size_t slash = file.rfind('/'); slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    std::uint32_t hash = 2166136261u;
    for (const char c : file) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const std::uint32_t segment = (hash ^ (hash >> 16)) & 0xFFFFu;
    return (segment << 16) | (where.line & 0xFFFFu);
}

Text error_report(int number, std::uint32_t address) {
    char place[16];
    std::snprintf(place, sizeof place, "%04X:%04X", static_cast<unsigned>(address >> 16),
                  static_cast<unsigned>(address & 0xFFFFu));
    return Text("\r\n") + error_text(number) + " in " + "module " + "TRAVEX  " + " at address " +
           place + "\r\n";
}

// `where` defaults to the caller's position, so a helper wrapped around this would report its own
// line unless it passes a Site on.
void raise_error(int number, Site where) {
    throw RunStop{EndKind::error, number, site_address(where), 0, {}};
}

void raise_error(int number, Text diagnostic, Site where) {
    throw RunStop{EndKind::error, number, site_address(where), 0, std::move(diagnostic)};
}

void raise_fatal() {
    throw RunStop{EndKind::fatal, 0, 0, 0, {}};
}

void raise_busy(Text diagnostic) {
    throw RunStop{EndKind::busy, 0, 0, 0, std::move(diagnostic)};
}

}  // namespace travex
