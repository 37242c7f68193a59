#include "page/stored_names.h"

#include <vector>

#include "host/directories.h"
#include "host/short_names.h"
#include "text/console.h"
#include "text/dos_name.h"
#include "text/run_stop.h"

namespace travex {

namespace {

void keep_lowest(std::unordered_map<std::string, std::string>& index, std::string key,
                 const std::string& name) {
    auto [at, added] = index.emplace(std::move(key), name);
    if (!added && name < at->second) at->second = name;
}

}  // namespace

StoredNames read_stored_names(const Text& dos_dir) {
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
        !host::list_directory(dos.host, entries).ok()) {
        names.host_path = dos.host.parts.empty() ? "" : host::host_path_of(dos.host);
        warn("download directory " + dos_dir + " (" + names.host_path +
             ") cannot be read; its links name the files in lower case");
        return names;
    }
    names.listed = true;
    names.host_path = host::host_path_of(dos.host);
    for (const std::string& entry : entries) {
        names.exact.insert(entry);
        keep_lowest(names.by_case, upper_ascii(entry), entry);
        if (std::string form = host::dos_form(entry); !form.empty()) {
            keep_lowest(names.by_form, std::move(form), entry);
        }
    }
    return names;
}

const std::string* stored_name(const StoredNames& names, std::string_view name) {
    if (!names.listed || name.empty()) return nullptr;
    if (auto it = names.exact.find(std::string(name)); it != names.exact.end()) return &*it;
    if (auto it = names.by_case.find(upper_ascii(name)); it != names.by_case.end()) {
        return &it->second;
    }
    const std::string form = host::dos_form(name);
    if (form.empty()) return nullptr;
    auto it = names.by_form.find(form);
    return it == names.by_form.end() ? nullptr : &it->second;
}

}  // namespace travex
