/*
 * Matches one component of a name against the entries of a host directory. `find_entry` tries the
 * exact name with a single system call and reads the directory only when that fails. `find_part`
 * puts the operator's typed spelling in front of it and may forbid the looser matches, while
 * `find_page_entry` never compares 8+3 forms at all. The functions keep no state, so each search
 * sees the directory as it is then.
 */
#include "host/entry_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "dos/short_names.h"

namespace travex::host {

std::vector<std::string> visible_entries(int dir_fd) {
    std::vector<std::string> names;
    // Opening "." gives the listing its own read position and a descriptor that `closedir` can
    // close, leaving the caller's `dir_fd` open and unmoved. A directory that cannot be opened
    // gives an empty list.
    const int list_fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0) return names;
    DIR* listing = fdopendir(list_fd);
    if (listing == nullptr) {
        close(list_fd);
        return names;
    }
    while (const dirent* entry = readdir(listing)) {
        if (entry->d_name[0] != '.' && entry->d_name[0] != '\0') names.emplace_back(entry->d_name);
    }
    closedir(listing);
    return names;
}

bool find_entry(int dir_fd, std::string_view component, bool wildcards, std::string& found) {
    const std::string wanted(component);
    struct stat st {};
    if (!wildcards && !wanted.empty() && wanted.front() != '.' &&
        fstatat(dir_fd, wanted.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        found = wanted;
        return true;
    }
    // One pass gathers both kinds of match, and case wins at the end. For "FILES.HTM", "files.htm"
    // goes to `by_case` and "files.html" to `by_form`; the second is found only when the first is
    // absent.
    std::optional<std::string> by_case, by_form;
    for (const std::string& name : visible_entries(dir_fd)) {
        if (!wildcards && ascii_equal_ignoring_case(name, wanted)) {
            if (!by_case || name < *by_case) by_case = name;
            continue;
        }
        const std::string form = dos_form(name);
        if (form.empty()) continue;
        const bool match = wildcards ? wildcard_match(wanted, form) : form == wanted;
        if (match && (!by_form || name < *by_form)) by_form = name;
    }
    if (by_case)
        found = *by_case;
    else if (by_form)
        found = *by_form;
    else
        return false;
    return true;
}

namespace {

bool exists_exactly(int dir_fd, const std::string& entry) {
    struct stat st {};
    return !entry.empty() && fstatat(dir_fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

bool find_part(int dir_fd, const HostName& name, std::size_t i, std::string& found, bool& refused) {
    refused = false;
    if (!name.typed.empty()) {
        const std::string& typed = name.typed[i];
        if (exists_exactly(dir_fd, typed)) {
            found = typed;
            return true;
        }
        // The typed spelling has no valid 8+3 form to fall back on, so its exact entry was the
        // only chance.
        if (name.dos_refused[i]) {
            refused = true;
            return false;
        }
        // True when the 8+3 form changed more than case. A page typed "files.html" has the part
        // "FILES.HTM"; going on to `find_entry` could pick "files.htm", a different file, so only
        // the full spelling in any case is accepted.
        const bool cut = !ascii_equal_ignoring_case(typed, name.parts[i]);
        if (name.page && cut) {
            std::optional<std::string> by_case;
            for (const std::string& entry : visible_entries(dir_fd)) {
                if (ascii_equal_ignoring_case(entry, typed) && (!by_case || entry < *by_case)) {
                    by_case = entry;
                }
            }
            if (by_case) found = *by_case;
            return by_case.has_value();
        }
    }
    return find_entry(dir_fd, name.parts[i], false, found);
}

bool find_page_entry(int dir_fd, const HostName& name, std::string& found) {
    // `found` is set even when the result is false, which gives `resolve` the name to create.
    if (name.exact_leaf) {
        found = name.parts.back();
        return exists_exactly(dir_fd, found);
    }
    // A dot name is found only when it was typed so.
    if (!name.typed.empty() && exists_exactly(dir_fd, name.typed_leaf)) {
        found = name.typed_leaf;
        return true;
    }
    // The order matters: the typed spelling is preferred to the 8+3 form when both exist.
    for (const std::string& exact : {name.typed_leaf, name.parts.back()}) {
        if (!exact.empty() && exact.front() != '.' && exists_exactly(dir_fd, exact)) {
            found = exact;
            return true;
        }
    }
    std::optional<std::string> by_case;
    for (const std::string& entry : visible_entries(dir_fd)) {
        if (ascii_equal_ignoring_case(entry, name.typed_leaf) && (!by_case || entry < *by_case)) {
            by_case = entry;
        }
    }
    if (by_case) found = *by_case;
    return by_case.has_value();
}

std::string find_first(std::string_view pattern) {
    const bool wildcards = pattern.find_first_of("*?") != std::string_view::npos;
    const std::string form = dos_form(pattern, wildcards);
    if (form.empty()) return {};
    std::string found;
    if (!find_entry(AT_FDCWD, form, wildcards, found)) return {};
    // The caller gets the DOS name, not the host's: "*.htm" finding "files.html" returns
    // "FILES.HTM".
    const std::string found_form = dos_form(found);
    return found_form.empty() ? found : found_form;
}

}  // namespace travex::host
