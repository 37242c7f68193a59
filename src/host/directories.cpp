/*
 * Turns a parsed name into an open host directory and an entry in it. A walk begins at the drive's
 * mapping, the root or the current directory, looks each directory part up in the one before, and
 * opens what it finds through `directory_at`. The `Walk` passed along remembers opened directories
 * by path and looked-up parts by their spelling, so later names skip that work. It owns the
 * descriptors: the one in a `Dir` is borrowed and ends when the `Walk` forgets.
 */
#include "host/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>

#include "host/entry_lookup.h"
#include "host/fd.h"

namespace travex::host {

namespace {

// Tested only when a walk starts, so a deep walk may go past it by its own directories.
constexpr std::size_t kDirectoriesKept = 64;

const std::optional<std::string>& current_directory(Walk& walk) {
    // A failed `getcwd` leaves this unset, so the next call tries again.
    if (!walk.cwd) {
        char path[PATH_MAX];
        if (getcwd(path, sizeof path) != nullptr) walk.cwd = path;
    }
    return walk.cwd;
}

// The host directory of a drive letter, from TRAVEX_DRIVE_<letter>; null when there is none.
const char* drive_root(char drive) {
    if (drive < 'A' || drive > 'Z') return nullptr;
    const char variable[] = {'T', 'R', 'A', 'V', 'E', 'X',   '_', 'D',
                             'R', 'I', 'V', 'E', '_', drive, '\0'};
    const char* root = std::getenv(variable);
    return root == nullptr || *root == '\0' ? nullptr : root;
}

// The host path a name starts from: its drive's mapping, the root, or the current directory
// climbed `climb` levels.
HostStatus start_path(Walk& walk, const HostName& name, std::string& path) {
    if (name.drive != 0) {
        const char* root = drive_root(name.drive);
        if (root == nullptr) return status_of(kDosInvalidDrive);
        path = root;
        return {};
    }
    path = "/";
    if (name.absolute) return {};
    if (!current_directory(walk)) return status_of(kDosPathNotFound);
    path = *current_directory(walk);
    for (int i = 0; i < name.climb; ++i) {
        // Climbing above the root is refused, not ignored: from "/srv/www" one level gives "/srv",
        // two give "/", and a third ends here.
        if (path == "/") return status_of(kDosInvalidName);
        const std::size_t slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return {};
}

HostStatus start_directory(Walk& walk, const HostName& name, Dir& dir) {
    // A walk starts from nothing of the one before: a run that looks up many names in many
    // directories holds a bounded number of them.
    if (walk.open.size() >= kDirectoriesKept) walk.forget();
    std::string path;
    if (HostStatus status = start_path(walk, name, path); !status.ok()) return status;
    HostStatus status = directory_at(walk, path, dir);
    // A drive whose mapped directory cannot be opened is reported as an invalid drive, with the
    // system's error kept. Running out of descriptors says nothing about the drive and passes
    // through unchanged.
    if (status.ok() || name.drive == 0 || status.error == kDosTooManyOpenFiles) return status;
    return status_of(kDosInvalidDrive, 0, status.system_error);
}

// A component that is not there: missing, unless the directory may not be searched at all.
HostStatus missing_in(const Dir& dir) {
    // AT_EACCESS asks for the effective user, whose rights the lookups themselves are subject to.
    if (faccessat(dir.fd, ".", X_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM)) {
        return status_of(kDosAccessDenied, 0, EACCES);
    }
    return status_of(kDosPathNotFound);
}

}  // namespace

// Directories are kept by the exact path text, so two spellings of one directory are opened
// separately. On failure `dir` stays as it was and nothing is kept.
HostStatus directory_at(Walk& walk, const std::string& path, Dir& dir) {
    auto& open = walk.open;
    if (auto it = open.find(path); it != open.end()) {
        dir = Dir{it->second.get(), path};
        return {};
    }
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        // Out of descriptors is no missing path: it is reported as what it is.
        if (errno == EMFILE || errno == ENFILE) return from_errno(errno, kDosPathNotFound);
        return errno == EACCES || errno == EPERM ? status_of(kDosAccessDenied, 0, errno)
                                                 : status_of(kDosPathNotFound, 0, errno);
    }
    dir = Dir{fd.get(), path};
    open.emplace(path, std::move(fd));
    return {};
}

std::string join(const std::string& dir, const std::string& leaf) {
    return dir == "/" ? "/" + leaf : dir + "/" + leaf;
}

// `dir` moves down one part at a time; after a failure it may hold a directory partway along, so
// it is of use only when the status is ok.
HostStatus walk_to_parent(Walk& walk, const HostName& name, Dir& dir) {
    if (HostStatus status = start_directory(walk, name, dir); !status.ok()) return status;
    if (name.parts.empty()) return status_of(kDosAccessDenied);  // a root is no file
    for (std::size_t i = 0; i + 1 < name.parts.size(); ++i) {
        // The part as the walk looks it up: in its directory, by its 8+3 form and as typed.
        std::string part = dir.path + '\0' + name.parts[i];
        if (!name.typed.empty()) {
            // What was typed, the refusal and the page flag all bear on which entry may match, so
            // they belong to the key; without them a record's name could be given the directory
            // found for a typed one. NUL separates the pieces because no Linux path contains it.
            part +=
                '\0' + name.typed[i] + (name.dos_refused[i] ? "\1" : "") + (name.page ? "\2" : "");
        }
        if (const auto known = walk.through.find(part); known != walk.through.end()) {
            // `forget` clears both maps together, so a directory remembered here is normally still
            // open and costs no system call.
            if (HostStatus status = directory_at(walk, known->second, dir); !status.ok()) {
                return status;
            }
            continue;
        }
        std::string found;
        bool refused = false;
        if (!find_part(dir.fd, name, i, found, refused)) {
            return refused ? status_of(kDosInvalidName, kNotDosName) : missing_in(dir);
        }
        struct stat st {};
        // Follows symbolic links, so a link to a directory can be walked through.
        if (fstatat(dir.fd, found.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode)) {
            return status_of(kDosPathNotFound);
        }
        if (HostStatus status = directory_at(walk, join(dir.path, found), dir); !status.ok()) {
            return status;
        }
        // Remembered only once the directory is open: a part that failed is looked up afresh next
        // time, as it may have been created meanwhile.
        walk.through.emplace(std::move(part), dir.path);
    }
    return {};
}

// A last component that does not exist is still a success, with `exists` false and the directory
// filled in; callers that need the entry must test `exists`.
HostStatus resolve(Walk& walk, const HostName& name, Resolved& out) {
    Dir dir;
    if (HostStatus status = walk_to_parent(walk, name, dir); !status.ok()) return status;
    out.dir = dir;
    if (name.exact_leaf) {
        out.exists = find_page_entry(dir.fd, name, out.leaf);
        return {};
    }
    bool refused = false;
    // The index cannot wrap, as `walk_to_parent` has already refused a name without parts.
    out.exists = find_part(dir.fd, name, name.parts.size() - 1, out.leaf, refused);
    if (refused) return status_of(kDosInvalidName, kNotDosName);
    if (!out.exists) out.leaf = name.parts.back();
    return {};
}

HostStatus open_directory(Walk& walk, const HostName& name, Fd& dir) {
    Resolved at;
    if (HostStatus status = resolve(walk, name, at); !status.ok()) return status;
    if (!at.exists) return status_of(kDosPathNotFound);
    // Opened anew instead of through `directory_at`, so the caller owns the descriptor and it
    // outlives the walk's forgetting.
    Fd fd(openat(at.dir.fd, at.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return from_errno(errno, kDosPathNotFound);
    dir = std::move(fd);
    return {};
}

// Builds the path part by part, using entries' real names while they are found. Once one is
// missing, `walking` stays false and the rest is appended as given: from "/srv", parts A and B
// with only an entry "a" there give "/srv/a/B".
std::string host_path_of(Walk& walk, const HostName& name) {
    std::string path;
    const HostStatus start = start_path(walk, name, path);
    if (start.error == kDosInvalidDrive) return std::string();
    Dir dir;
    bool walking = directory_at(walk, path, dir).ok();
    for (std::size_t i = 0; i < name.parts.size(); ++i) {
        const bool last = i + 1 == name.parts.size();
        std::string found;
        bool refused = false;
        walking = walking && find_part(dir.fd, name, i, found, refused);
        // What is not there is shown as it was typed, where it was.
        if (!walking) {
            // The typed spelling comes first, then the typed leaf for the last part, and the 8+3
            // form when neither was kept.
            found = i < name.typed.size()              ? name.typed[i]
                    : last && !name.typed_leaf.empty() ? name.typed_leaf
                                                       : name.parts[i];
        }
        path = join(path, found);
        // The last part may be a file, so it is not opened as a directory.
        if (walking && !last) walking = directory_at(walk, path, dir).ok();
    }
    return path;
}

std::string drive_mapping(char drive) {
    const char* root = drive_root(drive);
    return root == nullptr ? std::string() : std::string(root);
}

bool find_identity(Walk& walk, const HostName& name, FileIdentity& identity) {
    Resolved at;
    if (!resolve(walk, name, at).ok() || !at.exists) return false;
    struct stat st {};
    // Follows symbolic links, so a link gives the identity of its target, and one that leads
    // nowhere gives false.
    if (fstatat(at.dir.fd, at.leaf.c_str(), &st, 0) != 0) return false;
    identity = identity_of(st);
    return true;
}

}  // namespace travex::host
