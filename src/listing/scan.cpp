#include "listing/listing.h"

#include "text/channels.h"
#include "text/console.h"
#include "text/dos_name.h"

namespace travex {

namespace {

bool starts_entry(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '#' || c == '$';
}

}  // namespace

LineClass classify_line(std::string_view line) {
    const std::size_t first = find_nonblank(line);
    if (first == std::string_view::npos) return LineClass::blank;
    if (line[first] == '+' || line[first] == '|') return LineClass::continuation;
    if (first > 0) return LineClass::indented;
    if (starts_entry(line[0])) return LineClass::entry;
    if (line[0] == '!' && line.size() > 1 && starts_entry(line[1])) return LineClass::entry;
    return LineClass::comment;
}

std::string_view entry_name(std::string_view line) {
    return line.substr(0, find_blank(line));
}

void scan_listing(const Text& path, NameTable& table) {
    const TextReader listing = open_reader(kListingChannel, path, true);
    Text line;
    while (!listing.at_end()) {
        const std::uint64_t start = listing.position();
        listing.read_line_into(line);
        if (classify_line(line) != LineClass::entry) continue;
        table.names.emplace_back(entry_name(line));
        table.offsets.push_back(start);
    }
    if (const std::uint64_t after = listing.bytes_after_data(); after > 0) {
        warn(path + " (" + host_path(path) + "): its data ends at a Ctrl-Z with " +
             std::to_string(after) +
             " more bytes after it; files listed there are not on the page");
    }
    close_channel(kListingChannel);
}

}  // namespace travex
