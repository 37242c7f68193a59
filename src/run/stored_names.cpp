/*
 * Looks up how the download directory spells each listed file name, and fills the board's rows
 * from what it finds. read_stored_names opens the directory, and the StoredNames it returns is
 * then passed to the lookups, which add to it as they go. While the entries are unread,
 * stored_file tries a single stat; after a miss, listed_name reads the entries and tries the exact
 * spelling, then the upper-case form, then the 8+3 form. board_row turns the result into a link, a
 * missing mark or a lower-case guess, and the warnings are made from the rows it marked.
 */
#include "run/stored_names.h"

#include <algorithm>
#include <vector>

#include "dos/short_names.h"
#include "host/directories.h"
#include "host/entry_lookup.h"
#include "host/regular_files.h"
#include "page/html.h"

namespace travex {

namespace {

// The mask must be a power of two less one, which stored_entries ensures by doubling the table
// from 16.
std::size_t slot_of(std::string_view name, std::size_t mask) {
    return std::hash<std::string_view>{}(name)&mask;
}

void keep_lowest(std::unordered_map<std::string, std::string>& index, std::string key,
                 const std::string& name) {
    // Two entries may share a key, and the lowest in byte order wins whatever order the directory
    // gives them: of "Readme" and "README", the second is kept.
    auto [at, added] = index.emplace(std::move(key), name);
    if (!added && name < at->second) at->second = name;
}

}  // namespace

StoredNames read_stored_names(RunState& run, const Text& dos_dir, bool warn_unreadable,
                              EntriesRead read) {
    StoredNames names;
    names.dos_name = dos_dir;
    if (dos_dir.empty()) return names;
    // A name the DOS rules refuse is a directory that cannot be found; the run goes on.
    DosName dos;
    valid_name(dos_dir, NameOrigin::record, dos);
    // On this path `listed` stays false, which later lookups take as "nothing known" and not as
    // "file missing".
    if (dos.device != DeviceKind::none || dos.host.parts.empty() ||
        !host::open_directory(run.walk, dos.host, names.dir).ok()) {
        names.host_path = dos.host.parts.empty() ? "" : host::host_path_of(run.walk, dos.host);
        if (warn_unreadable) {
            run.console.warn("download directory " + dos_dir + " (" + names.host_path +
                             ") cannot be read; its links name the files in lower case");
        }
        return names;
    }
    names.listed = true;
    names.host_path = host::host_path_of(run.walk, dos.host);
    if (read == EntriesRead::at_once) stored_entries(names);
    return names;
}

const std::vector<std::string>& stored_entries(StoredNames& names) {
    // An unlisted directory gives its empty list and no table, so callers that probe `slots` must
    // check `listed` first.
    if (names.entries_read || !names.listed) return names.entries;
    names.entries_read = true;
    names.entries = host::visible_entries(names.dir.get());
    // At least twice as many slots as entries leaves half of them free, so a probe always meets a
    // free slot and ends. 100 entries need 200 and get 256; an empty directory still gets 16.
    std::size_t size = 16;
    while (size < 2 * names.entries.size()) size *= 2;
    names.slots.assign(size, 0);
    for (std::size_t i = 0; i < names.entries.size(); ++i) {
        std::size_t at = slot_of(names.entries[i], size - 1);
        while (names.slots[at] != 0) at = (at + 1) & (size - 1);
        names.slots[at] = static_cast<std::uint32_t>(i + 1);
    }
    return names.entries;
}

Text directory_leaf(const StoredNames& names) {
    const std::size_t slash = names.host_path.find_last_of('/');
    return slash == std::string::npos ? Text(names.host_path)
                                      : Text(names.host_path.substr(slash + 1));
}

namespace {

// Whether a stat of `name` finds what the reading order would find first: the entry of exactly
// that name, which no name of a dot file, of a path or of nothing can be.
bool stat_finds_exactly(const StoredNames& names, std::string_view name) {
    // The length 2 is given because a view made from the literal alone would end at its NUL and
    // look only for the slash.
    return !names.entries_read && !name.empty() && name.front() != '.' &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

// Needs `listed` to be true: without a table the mask would wrap round and the first probe would
// read outside `slots`. The pointer returned is into `entries` or one of the maps, which are
// filled once and then left alone.
const std::string* listed_name(StoredNames& names, std::string_view name) {
    stored_entries(names);
    const std::size_t mask = names.slots.size() - 1;
    for (std::size_t at = slot_of(name, mask); names.slots[at] != 0; at = (at + 1) & mask) {
        const std::string& entry = names.entries[names.slots[at] - 1];
        if (entry == name) return &entry;
    }
    // Both maps wait for the first exact miss, so a directory whose names all match as listed
    // never pays for them.
    if (!names.indexed) {
        for (const std::string& entry : names.entries) {
            keep_lowest(names.by_case, upper_ascii(entry), entry);
            if (std::string form = dos_form(entry); !form.empty()) {
                keep_lowest(names.by_form, std::move(form), entry);
            }
        }
        names.indexed = true;
    }
    // A match by case goes before one by 8+3 form, so a shortened name cannot hide an entry that
    // differs only in case.
    if (auto it = names.by_case.find(upper_ascii(name)); it != names.by_case.end()) {
        return &it->second;
    }
    const std::string form = dos_form(name);
    if (form.empty()) return nullptr;
    auto it = names.by_form.find(form);
    return it == names.by_form.end() ? nullptr : &it->second;
}

}  // namespace

const std::string* stored_file(StoredNames& names, std::string_view name,
                               std::optional<host::FileState>& state) {
    // Cleared first, so that a state left from an earlier call is never taken for this file's.
    state.reset();
    if (!names.listed || name.empty()) return nullptr;
    host::FileState found_state;
    if (stat_finds_exactly(names, name)) {
        // The name is copied because the caller gets a pointer to it; adding at the end of a deque
        // leaves pointers to its earlier elements valid.
        const std::string& exact = names.found.emplace_back(name);
        switch (host::entry_kind_at(names.dir.get(), exact, found_state)) {
            case host::EntryKind::regular:
                state = found_state;
                return &exact;
            case host::EntryKind::other:
                return &exact;
            case host::EntryKind::none:
                // The copy goes again, and listed_name below reads the entries, so later names
                // skip the stat.
                names.found.pop_back();
                break;
        }
    }
    const std::string* found = listed_name(names, name);
    // A name that is there but is no regular file is still returned, with `state` empty.
    if (found != nullptr && host::regular_state_at(names.dir.get(), *found, found_state)) {
        state = found_state;
    }
    return found;
}

const std::string* stored_name(StoredNames& names, std::string_view name) {
    if (!names.listed || name.empty()) return nullptr;
    // While the entries are unread this takes the way of stored_file, whose stat may spare reading
    // the directory; the state is dropped.
    if (!names.entries_read) {
        std::optional<host::FileState> state;
        return stored_file(names, name, state);
    }
    return listed_name(names, name);
}

BoardRow board_row(StoredNames& stored, const Text& base, const Entry& entry,
                   const std::string* found, const host::FileState* state) {
    BoardRow row;
    row.name = entry.name;
    row.said = entry.words;
    row.bytes = entry.size;
    row.date = entry.date;
    row.counter = entry.counter;
    row.lines = entry.lines;
    // Declared out here because `state` may point into it until the row is filled.
    std::optional<host::FileState> own;
    if (found == nullptr) {
        found = stored_file(stored, entry.name, own);
        if (own) state = &*own;
    }
    if (found != nullptr) {
        row.href = base;
        append_percent_encoded(row.href, *found);
        if (state != nullptr) {
            // A negative size or a year of 0 means the listing gave none; only then does the
            // file's own value fill it, while `modified` is taken from the file either way.
            if (row.bytes < 0) row.bytes = static_cast<std::int64_t>(state->size);
            if (row.date.year == 0) row.date = date_of_time(state->modified_s);
            row.modified = state->modified_s;
        }
    } else if (stored.listed) {
        row.missing = true;
    } else {
        // With no directory to ask, the link is a guess in lower case and the row is not marked
        // missing.
        std::string lower(entry.name);
        to_lower_ascii(lower);
        row.href = base;
        append_percent_encoded(row.href, lower);
    }
    return row;
}

long present_files(const StoredNames& names, const std::vector<BoardRow>& rows) {
    // Rows of an unread directory are not marked missing, so without this check they would all
    // count as present.
    if (!names.listed) return 0;
    return static_cast<long>(
        std::count_if(rows.begin(), rows.end(), [](const BoardRow& row) { return !row.missing; }));
}

namespace {

constexpr long kMissingNamed = 10;

}  // namespace

void MissingFiles::add(std::string_view name) {
    // Each file is counted but only the first ten are named: with 12 missing, the count is 12 and
    // the warning ends in " ...". The blank before each name also parts the first from the colon.
    if (++count <= kMissingNamed) first += " " + Text(name);
}

void warn_missing_files(Console& screen, const MissingFiles& missing, const StoredNames& stored,
                        const char* shown) {
    if (missing.count == 0) return;
    Text message = std::to_string(missing.count) + (missing.count == 1 ? " file" : " files") +
                   " of the listing not in the download directory " + stored.dos_name + " (" +
                   stored.host_path + "), " + shown + ":" + missing.first;
    if (missing.count > kMissingNamed) message += " ...";
    screen.warn(message);
}

void warn_missing_rows(Console& screen, const std::vector<BoardRow>& rows,
                       const StoredNames& stored) {
    MissingFiles missing;
    for (const BoardRow& row : rows) {
        if (row.missing) missing.add(row.name);
    }
    warn_missing_files(screen, missing, stored, "marked missing");
}

}  // namespace travex
