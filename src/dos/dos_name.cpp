/*
 * Turns a typed or recorded name into a DosName without touching the file system. parse_name first
 * tries the devices, then takes off a drive, walks the components into a Parts and builds the
 * canonical text from what remains. canonical_name and valid_name wrap it, one throwing the fault
 * and the other reducing it to a bool. made_name parses only the directory and then adds its leaf
 * unchecked.
 */
#include "dos/dos_name.h"

#include <array>

#include "dos/run_stop.h"
#include "dos/short_names.h"

namespace travex {

namespace {

// Counted on the 8+3 forms, with a backslash for each part; a name of exactly 129 passes.
constexpr std::size_t kNameLimit = 129;

// The colon is required and whatever follows it is ignored: "cons:x" is the console, while "CONS"
// is an ordinary file name.
DeviceKind device_of(const Text& name) {
    if (name.size() < 5 || name[4] != ':') return DeviceKind::none;
    const Text head = upper_ascii(name.substr(0, 4));
    if (head == "CONS") return DeviceKind::console;
    if (head == "SCRN") return DeviceKind::screen;
    if (head == "KYBD") return DeviceKind::keyboard;
    constexpr std::array<const char*, 6> kOthers = {"COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"};
    for (const char* other : kOthers) {
        if (head == other) return DeviceKind::unavailable;
    }
    return DeviceKind::none;
}

NameFault fault(int error, Text diagnostic = {}) {
    return NameFault{error, std::move(diagnostic)};
}

// The parts of a name as they are walked: each in its 8+3 form, as typed, and whether the DOS
// rules refuse it, with the length the canonical name has reached.
struct Parts {
    // Refers to the host name being built, so that object must not be moved before the walk ends.
    // Its `parts`, `typed` and `refused` run in step, one entry for each component kept.
    HostName& host;
    std::vector<std::string> typed;
    std::vector<bool> refused;
    // Starts at two for a drive and its colon, even when the name has none.
    std::size_t length = 2;

    // Needs at least one part. The length is reduced first, as it is read from the part about to
    // go.
    void pop() {
        length -= host.parts.back().size() + 1;
        host.parts.pop_back();
        typed.pop_back();
        refused.pop_back();
    }
};

// One part of `given`, at `part` in its upper-cased form `name`.
NameFault add_part(const Text& given, const Text& name, std::string_view part, NameOrigin origin,
                   Parts& parts) {
    // `part` is a view into `name`, whose offsets match those of `given`, so its position finds
    // the original spelling.
    std::string as_typed =
        given.substr(static_cast<std::size_t>(part.data() - name.data()), part.size());
    std::string form = dos_form(part);
    const bool wildcard = part.find_first_of("*?") != std::string_view::npos;
    const bool refused = form.empty();
    // A typed "a+b.txt" passes this test and goes on under its own spelling, marked as refused;
    // the same text in a record is an error, and so is a refused part with a wildcard from any
    // origin.
    if (refused && (origin == NameOrigin::record || wildcard)) {
        return fault(kBadFileName, given + ": \"" + std::string(part) +
                                       "\" breaks the DOS name rules (a wildcard, one of "
                                       "+ , ; = [ ] | < > \" : or a control character, "
                                       "or two dots)");
    }
    if (refused) form = as_typed;  // only its typed spelling can be found
    parts.length += form.size() + 1;
    if (parts.length > kNameLimit) return fault(kBadFileName, given + ": longer than DOS allows");
    parts.host.parts.push_back(std::move(form));
    parts.typed.push_back(std::move(as_typed));
    parts.refused.push_back(refused);
    return {};
}

// Walks the components from `at`: "." dropped, ".." taking the one before it away.
NameFault walk_parts(const Text& given, const Text& name, std::size_t at, bool relative_host,
                     NameOrigin origin, Parts& parts) {
    // The equal case lets a name that ends in a separator yield one last empty part, which is
    // dropped.
    while (at <= name.size()) {
        std::size_t end = name.find_first_of("\\/", at);
        if (end == Text::npos) end = name.size();
        const std::string_view part(name.data() + at, end - at);
        at = end + 1;
        // Empty parts come from a leading or doubled separator.
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            if (NameFault f = add_part(given, name, part, origin, parts); f.error != 0) return f;
        } else if (!parts.host.parts.empty()) {
            // For a relative "A\..\..\B" the first ".." removes A, the second raises `climb` to 1,
            // and B is the only part left. A rooted or drive-lettered name has nothing to climb
            // to, so there the second ".." is an error.
            parts.pop();
        } else if (relative_host) {
            ++parts.host.climb;
        } else {
            return fault(kBadFileName, given + ": climbs above the root");
        }
    }
    return {};
}

Text canonical_of(const HostName& host, bool relative_host) {
    Text canonical;
    if (host.drive != 0) {
        canonical.push_back(host.drive);
        canonical.push_back(':');
    } else if (relative_host) {
        canonical.push_back('.');
    }
    for (const std::string& part : host.parts) {
        canonical.push_back('\\');
        canonical.append(part);
    }
    // With no parts left the root still shows its backslash, as in "C:\".
    if (host.parts.empty()) canonical.push_back('\\');
    return canonical;
}

}  // namespace

// `out` is assigned only on success, so a fault leaves the caller's value as it was.
NameFault parse_name(const Text& given, NameOrigin origin, DosName& out) {
    if (given.empty()) return fault(kBadFileNameOrNumber);
    DosName result;
    result.device = device_of(given);
    if (result.device != DeviceKind::none) {
        result.canonical = upper_ascii(given);
        out = std::move(result);
        return {};
    }
    const Text name = upper_ascii(given);
    std::size_t at = 0;
    if (name.size() >= 2 && name[1] == ':') {
        result.host.drive = name[0];
        at = 2;
    }
    const bool rooted = at < name.size() && (name[at] == '\\' || name[at] == '/');
    result.host.absolute = result.host.drive == 0 && rooted;
    // A drive name counts as neither absolute nor relative, so "C:X" and "C:\X" both become
    // "C:\X".
    const bool relative_host = result.host.drive == 0 && !rooted;
    Parts parts{result.host, {}, {}};
    if (NameFault f = walk_parts(given, name, at, relative_host, origin, parts); f.error != 0) {
        return f;
    }
    // Set for records too, and read before the list is moved away below.
    if (!parts.typed.empty()) result.host.typed_leaf = parts.typed.back();
    if (origin != NameOrigin::record) {
        result.typed = given;
        result.host.typed = std::move(parts.typed);
        result.host.dos_refused = std::move(parts.refused);
        result.host.page = origin == NameOrigin::page;
    }
    result.canonical = canonical_of(result.host, relative_host);
    out = std::move(result);
    return {};
}

DosName canonical_name(const Text& name, NameOrigin origin) {
    DosName out;
    NameFault f = parse_name(name, origin, out);
    // Error 52 comes from an empty name and carries no diagnostic.
    if (f.error == kBadFileNameOrNumber) raise_error(f.error);
    if (f.error != 0) raise_error(f.error, std::move(f.diagnostic));
    return out;
}

bool valid_name(const Text& name, NameOrigin origin, DosName& out) {
    return parse_name(name, origin, out).error == 0;
}

DosName made_name(const Text& directory, const std::string& leaf) {
    DosName result;
    if (!directory.empty()) {
        result = canonical_name(directory, NameOrigin::page);
        // A device cannot hold a file.
        if (result.device != DeviceKind::none) raise_error(kBadFileName, directory + leaf);
    } else {
        result.canonical = ".";
    }
    result.host.parts.push_back(leaf);
    // For a directory that resolves to no parts, such as "C:\", both lists stay empty.
    if (!result.host.typed.empty() || directory.empty()) {
        result.host.typed.push_back(leaf);
        result.host.dos_refused.push_back(false);
    }
    result.host.typed_leaf = leaf;
    result.host.exact_leaf = true;
    // "C:\" already ends in a backslash, while "C:\PB" needs one. The leaf follows in its own case
    // and does not count against the length limit.
    if (result.canonical.back() != '\\') result.canonical.push_back('\\');
    result.canonical += leaf;
    return result;
}

}  // namespace travex
