#include "run/stored_names.h"

#include <algorithm>
#include <vector>

#include "dos/short_names.h"
#include "host/directories.h"
#include "page/html.h"

namespace travex {

namespace {

std::size_t slot_of(std::string_view name, std::size_t mask) {
    return std::hash<std::string_view>{}(name)&mask;
}

void keep_lowest(std::unordered_map<std::string, std::string>& index, std::string key,
                 const std::string& name) {
    auto [at, added] = index.emplace(std::move(key), name);
    if (!added && name < at->second) at->second = name;
}

}  // namespace

StoredNames read_stored_names(RunState& run, const Text& dos_dir, bool warn_unreadable) {
    StoredNames names;
    names.dos_name = dos_dir;
    if (dos_dir.empty()) return names;
    // A name the DOS rules refuse is a directory that cannot be found; the run goes on.
    DosName dos;
    valid_name(dos_dir, NameOrigin::record, dos);
    std::vector<std::string> entries;
    if (dos.device != DeviceKind::none || dos.host.parts.empty() ||
        !host::list_directory(run.walk, dos.host, entries, names.dir).ok()) {
        names.host_path = dos.host.parts.empty() ? "" : host::host_path_of(run.walk, dos.host);
        if (warn_unreadable) {
            run.console.warn("download directory " + dos_dir + " (" + names.host_path +
                             ") cannot be read; its links name the files in lower case");
        }
        return names;
    }
    names.listed = true;
    names.host_path = host::host_path_of(run.walk, dos.host);
    names.entries = std::move(entries);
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

Text directory_leaf(const StoredNames& names) {
    const std::size_t slash = names.host_path.find_last_of('/');
    return slash == std::string::npos ? Text(names.host_path)
                                      : Text(names.host_path.substr(slash + 1));
}

bool stored_facts(const StoredNames& names, const std::string& stored, host::FileFacts& facts) {
    return names.listed && host::file_facts_at(names.dir.get(), stored, facts);
}

const std::string* stored_name(StoredNames& names, std::string_view name) {
    if (!names.listed || name.empty()) return nullptr;
    const std::size_t mask = names.slots.size() - 1;
    for (std::size_t at = slot_of(name, mask); names.slots[at] != 0; at = (at + 1) & mask) {
        const std::string& entry = names.entries[names.slots[at] - 1];
        if (entry == name) return &entry;
    }
    if (!names.indexed) {
        for (const std::string& entry : names.entries) {
            keep_lowest(names.by_case, upper_ascii(entry), entry);
            if (std::string form = dos_form(entry); !form.empty()) {
                keep_lowest(names.by_form, std::move(form), entry);
            }
        }
        names.indexed = true;
    }
    if (auto it = names.by_case.find(upper_ascii(name)); it != names.by_case.end()) {
        return &it->second;
    }
    const std::string form = dos_form(name);
    if (form.empty()) return nullptr;
    auto it = names.by_form.find(form);
    return it == names.by_form.end() ? nullptr : &it->second;
}

BoardRow board_row(StoredNames& stored, const Text& base, const Entry& entry,
                   const host::FileState* state) {
    BoardRow row;
    row.name = entry.name;
    row.bytes = entry.size;
    row.date = entry.date;
    row.counter = entry.counter;
    row.lines = entry.lines;
    if (const std::string* found = stored_name(stored, entry.name)) {
        row.href = base;
        append_percent_encoded(row.href, *found);
        host::FileFacts facts;
        if (state != nullptr) facts = {state->size, state->modified_s};
        if (state != nullptr || stored_facts(stored, *found, facts)) {
            if (row.bytes < 0) row.bytes = static_cast<std::int64_t>(facts.size);
            if (row.date.year == 0) row.date = date_of_time(facts.modified);
            row.modified = facts.modified;
        }
    } else if (stored.listed) {
        row.missing = true;
    } else {
        std::string lower(entry.name);
        to_lower_ascii(lower);
        row.href = base;
        append_percent_encoded(row.href, lower);
    }
    return row;
}

long present_files(const StoredNames& names, const std::vector<BoardRow>& rows) {
    if (!names.listed) return 0;
    return static_cast<long>(
        std::count_if(rows.begin(), rows.end(), [](const BoardRow& row) { return !row.missing; }));
}

namespace {

constexpr long kMissingNamed = 10;

}  // namespace

void MissingFiles::add(std::string_view name) {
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
