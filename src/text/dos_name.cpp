/*
 * Turns a name as given into a DosName: either a device, or the parts a host lookup works from
 * together with a canonical text by which names are compared. canonical_name does the work and
 * raises an error for a name it refuses; valid_name turns that error into false. made_name uses it
 * for the directory alone and then adds a leaf that skips the rules. Inside canonical_name the DOS
 * forms, the typed parts and the refusal flags are three lists that must grow and shrink together.
 */
#include "text/dos_name.h"

#include <array>

#include "text/run_stop.h"

namespace travex {

namespace {

constexpr std::size_t kNameLimit = 129;

// The colon in fifth place makes the device, and what follows it is ignored: "lpt1:x" is a device,
// while "CONS" without a colon is an ordinary file name.
DeviceKind device_of(const Text& name) {
    if (name.size() < 5 || name[4] != ':') return DeviceKind::none;
    const Text head = upper_ascii(name.substr(0, 4));
    if (head == "CONS") return DeviceKind::console;
    if (head == "SCRN") return DeviceKind::screen;
    if (head == "KYBD") return DeviceKind::keyboard;
    static const std::array<const char*, 6> others = {"COM1", "COM2", "LPT1",
                                                      "LPT2", "LPT3", "PIPE"};
    for (const char* other : others) {
        if (head == other) return DeviceKind::unavailable;
    }
    return DeviceKind::none;
}

}  // namespace

DosName canonical_name(const Text& given, NameOrigin origin) {
    if (given.empty()) raise_error(kBadFileNameOrNumber);
    DosName result;
    result.device = device_of(given);
    if (result.device != DeviceKind::none) {
        // A device keeps its whole text in upper case and leaves the host name empty, so callers
        // must test `device` before they use `host`.
        result.canonical = upper_ascii(given);
        return result;
    }
    const Text name = upper_ascii(given);
    std::size_t at = 0;
    if (name.size() >= 2 && name[1] == ':') {
        result.host.drive = name[0];
        at = 2;
    }
    const bool rooted = at < name.size() && (name[at] == '\\' || name[at] == '/');
    // Only a name without a drive can be absolute on the host. With a drive the leading separator
    // makes no difference: "C:X" and "C:\X" both become "C:\X".
    result.host.absolute = result.host.drive == 0 && rooted;
    const bool relative_host = result.host.drive == 0 && !rooted;

    std::vector<std::string>& parts = result.host.parts;
    std::vector<std::string> typed;  // the parts as `given` has them
    std::vector<bool> dos_refused;
    // Starts at 2 for a drive and its colon, counted whether or not there is one; each part adds
    // its size and a separator. "C:\PB\FILECFG.PRO" comes to 2 + 3 + 12 = 17.
    std::size_t length = 2;
    // After the last part `at` is one past the size, which ends the loop. A trailing separator
    // gives one more, empty part, which is skipped.
    while (at <= name.size()) {
        std::size_t end = name.find_first_of("\\/", at);
        if (end == Text::npos) end = name.size();
        const std::string_view part(name.data() + at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) {
                // Gives back exactly what the removed part had added, its size and one separator.
                length -= parts.back().size() + 1;
                parts.pop_back();
                typed.pop_back();
                dos_refused.pop_back();
            } else if (relative_host) {
                ++result.host.climb;
            } else {
                raise_error(kBadFileName, given + ": climbs above the root");
            }
            continue;
        }
        // `name` is `given` in upper case with each character in the same place, so the offset of
        // the part in one finds its typed spelling in the other.
        std::string as_typed =
            given.substr(static_cast<std::size_t>(part.data() - name.data()), part.size());
        std::string form = host::dos_form(part);
        const bool wildcard = part.find_first_of("*?") != std::string_view::npos;
        const bool refused = form.empty();
        // A record's name must obey the DOS rules. A typed or page name may break them, but not
        // with a wildcard.
        if (refused && (origin == NameOrigin::record || wildcard)) {
            raise_error(kBadFileName, given + ": \"" + std::string(part) +
                                          "\" breaks the DOS name rules (a wildcard, one of "
                                          "+ , ; = [ ] | < > \" : or a control character, "
                                          "or two dots)");
        }
        if (refused) form = as_typed;  // only its typed spelling can be found
        length += form.size() + 1;
        // Tested as each part is added, so a later ".." cannot rescue a name that has already run
        // over. A length of exactly 129 still passes.
        if (length > kNameLimit) raise_error(kBadFileName, given + ": longer than DOS allows");
        parts.push_back(std::move(form));
        typed.push_back(std::move(as_typed));
        dos_refused.push_back(refused);
    }
    if (!typed.empty()) result.host.typed_leaf = typed.back();
    // For a record these lists stay empty; `typed_leaf` above is set for each origin.
    if (origin != NameOrigin::record) {
        result.host.typed = typed;
        result.host.dos_refused = dos_refused;
        result.host.page = origin == NameOrigin::page;
    }

    Text canonical;
    // The start tells the three kinds apart: "C:" for a drive, "." for a relative name and nothing
    // for a rooted one, so "x.htm" becomes ".\X.HTM" and "/x.htm" becomes "\X.HTM".
    if (result.host.drive != 0) {
        canonical.push_back(result.host.drive);
        canonical.push_back(':');
    } else if (relative_host) {
        canonical.push_back('.');
    }
    for (const std::string& part : parts) {
        canonical.push_back('\\');
        canonical.append(part);
    }
    if (parts.empty()) canonical.push_back('\\');
    result.canonical = std::move(canonical);
    return result;
}

bool valid_name(const Text& name, NameOrigin origin, DosName& out) {
    try {
        // Assigned only once canonical_name has returned, so a refused name leaves `out` as it
        // was.
        out = canonical_name(name, origin);
        return true;
    } catch (const RunStop& stop) {
        if (stop.kind != EndKind::error) throw;  // a break is no bad name
        return false;
    }
}

DosName made_name(const Text& directory, const std::string& leaf) {
    DosName result;
    if (!directory.empty()) {
        result = canonical_name(directory, NameOrigin::page);
        if (result.device != DeviceKind::none) raise_error(kBadFileName, directory + leaf);
    } else {
        result.canonical = ".";
    }
    result.host.parts.push_back(leaf);
    if (!result.host.typed.empty() || directory.empty()) {
        result.host.typed.push_back(leaf);
        result.host.dos_refused.push_back(false);
    }
    result.host.typed_leaf = leaf;
    result.host.exact_leaf = true;
    // A root such as "C:\" already ends in the separator. "C:\OUT" with the leaf "x.html" becomes
    // "C:\OUT\x.html": the leaf keeps its case.
    if (result.canonical.back() != '\\') result.canonical.push_back('\\');
    result.canonical += leaf;
    return result;
}

Text host_path(const Text& name) {
    const DosName dos = canonical_name(name);
    return dos.device == DeviceKind::none ? host::host_path_of(dos.host) : dos.canonical;
}

}  // namespace travex
