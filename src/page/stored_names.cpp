/*
 * Lists a download directory once and then answers which stored entry a link's name means. The
 * listing goes into an open-addressed table of exact names, whose slots hold an entry's index plus
 * one, so 0 marks a free slot. A lookup probes that table first and turns to the maps by upper
 * case and by 8+3 form only on a miss. Unless the listing succeeded, lookups find nothing.
 */
#include "page/stored_names.h"

#include <vector>

#include "host/directories.h"
#include "host/short_names.h"
#include "text/console.h"
#include "text/dos_name.h"
#include "text/run_stop.h"

namespace travex {

namespace {

std::size_t slot_of(std::string_view name, std::size_t mask) {
    return std::hash<std::string_view>{}(name)&mask;
}

// When several entries share a key, the lowest in byte order wins, so the answer does not depend
// on listing order: of "Readme.txt" and "README.TXT", the latter is kept.
void keep_lowest(std::unordered_map<std::string, std::string>& index, std::string key,
                 const std::string& name) {
    auto [at, added] = index.emplace(std::move(key), name);
    if (!added && name < at->second) at->second = name;
}

}  // namespace

StoredNames read_stored_names(const Text& dos_dir, bool warn_unreadable) {
    StoredNames names;
    names.dos_name = dos_dir;
    if (dos_dir.empty()) return names;
    DosName dos;
    try {
        dos = canonical_name(dos_dir);
    } catch (const RunStop& stop) {
        // A name the DOS rules refuse is a directory that cannot be found; the run goes on.
        if (stop.kind != EndKind::error) throw;
    }
    std::vector<std::string> entries;
    if (dos.device != DeviceKind::none || dos.host.parts.empty() ||
        !host::list_directory(dos.host, entries, names.dir).ok()) {
        names.host_path = dos.host.parts.empty() ? "" : host::host_path_of(dos.host);
        if (warn_unreadable) {
            warn("download directory " + dos_dir + " (" + names.host_path +
                 ") cannot be read; its links name the files in lower case");
        }
        return names;
    }
    names.listed = true;
    names.host_path = host::host_path_of(dos.host);
    names.entries = std::move(entries);
    // A power of two, so that `size - 1` works as a mask, and at least twice the entries, so that
    // a probe for an absent name meets a free slot: 20 entries get 64 slots.
    std::size_t size = 16;
    while (size < 2 * names.entries.size()) size *= 2;
    names.slots.assign(size, 0);
    for (std::size_t i = 0; i < names.entries.size(); ++i) {
        std::size_t at = slot_of(names.entries[i], size - 1);
        while (names.slots[at] != 0) at = (at + 1) & (size - 1);
        names.slots[at] = static_cast<std::uint32_t>(i + 1);
    }
    return names;
}

bool stored_facts(const StoredNames& names, const std::string& stored, host::FileFacts& facts) {
    return names.listed && host::file_facts_at(names.dir.get(), stored, facts);
}

// The result points into `names`, which must outlive it.
const std::string* stored_name(StoredNames& names, std::string_view name) {
    if (!names.listed || name.empty()) return nullptr;
    const std::size_t mask = names.slots.size() - 1;
    for (std::size_t at = slot_of(name, mask); names.slots[at] != 0; at = (at + 1) & mask) {
        const std::string& entry = names.entries[names.slots[at] - 1];
        if (entry == name) return &entry;
    }
    // Both maps are filled at the first exact miss, and kept for later calls.
    if (!names.indexed) {
        for (const std::string& entry : names.entries) {
            keep_lowest(names.by_case, upper_ascii(entry), entry);
            if (std::string form = host::dos_form(entry); !form.empty()) {
                keep_lowest(names.by_form, std::move(form), entry);
            }
        }
        names.indexed = true;
    }
    if (auto it = names.by_case.find(upper_ascii(name)); it != names.by_case.end()) {
        return &it->second;
    }
    const std::string form = host::dos_form(name);
    if (form.empty()) return nullptr;
    auto it = names.by_form.find(form);
    return it == names.by_form.end() ? nullptr : &it->second;
}

}  // namespace travex
