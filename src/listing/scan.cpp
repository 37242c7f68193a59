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
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return LineClass::blank;
    if (line[first] == '+' || line[first] == '|') return LineClass::continuation;
    if (first > 0) return LineClass::indented;
    if (starts_entry(line[0])) return LineClass::entry;
    if (line[0] == '!' && line.size() > 1 && starts_entry(line[1])) return LineClass::entry;
    return LineClass::comment;
}

Text entry_name(std::string_view line) {
    return Text(line.substr(0, line.find_first_of(kBlanks)));
}

void scan_listing(const Text& path, NameTable& table) {
    const TextReader listing = open_reader(kListingChannel, path, true);
    while (!listing.at_end()) {
        const std::uint64_t start = listing.position();
        const Text line = listing.read_line();
        if (classify_line(line) != LineClass::entry) continue;
        table.names.push_back(entry_name(line));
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
