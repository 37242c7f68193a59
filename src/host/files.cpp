/*
 * Opens, reads, writes and closes host files for names given in DOS form, turning system errors
 * into DOS ones. `open_existing` and `open_page` both use `resolve`, which walks the directories
 * through `find_entry`. A regular page is written to a temporary file beside its destination, and
 * `close_file` renames it into place or removes it, so every opened page has to end there. Three
 * statics last for the whole process: the open directories, the current directory and the file
 * found last. The working directory has to change through `change_directory`, or relative names
 * would go on starting from the old one.
 */
#include "host/files.h"

#include "host/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>

namespace travex::host {

namespace {

HostStatus status_of(int error, int extended = 0) {
    return HostStatus{error, extended};
}

// A call that a signal interrupted is made again, unless the signal is one the run ends by: then
// the call gives up, so that the run sees it at once.
bool try_again() {
    // Reads `errno`, so it must directly follow the failed call.
    return errno == EINTR && pending_signal() == 0;
}

// The one table from system errors to DOS errors.
HostStatus from_errno(int err, int fallback) {
    // `fallback` is the caller's own error for whatever the table does not list, such as a read
    // fault from `read_file`. A missing entry is a file not found, while a bad directory on the
    // way is a path not found.
    switch (err) {
        case ENOENT:
            return status_of(kDosFileNotFound);
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return status_of(kDosPathNotFound);
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return status_of(kDosAccessDenied);
        case EAGAIN:
            return status_of(kDosAccessDenied, kDosLockViolation);
        case EMFILE:
        case ENFILE:
            return status_of(kDosTooManyOpenFiles);
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return status_of(kDosDiskFull);
        // Reached when `try_again` gave up because a signal is pending.
        case EINTR:
            return status_of(kInterrupted);
        default:
            return status_of(fallback);
    }
}

// Takes an unsigned char because bytes from 128 up would be negative in a signed one and count as
// control characters.
bool is_forbidden(unsigned char c) {
    if (c < 32) return true;
    switch (c) {
        case '"':
        case '+':
        case ',':
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '[':
        case ']':
        case '|':
            return true;
        default:
            return false;
    }
}

// The 11-character form of the directory search: name padded to 8, extension to 3, and a "*"
// standing for "?" to the end of its field.
std::string fcb_form(std::string_view form) {
    // "A*.TX" becomes "A", seven "?", "TX" and a space. Characters past a field's width are
    // dropped.
    std::string fcb(11, ' ');
    const std::size_t dot = form.find('.');
    const std::string_view base = form.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : form.substr(dot + 1);
    auto fill = [&fcb](std::string_view field, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < field.size() && i < width; ++i) {
            if (field[i] == '*') {
                for (std::size_t k = i; k < width; ++k) fcb[at + k] = '?';
                return;
            }
            fcb[at + i] = field[i];
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return fcb;
}

// Bytes other than ASCII letters must be identical, so accented letters in different case do not
// match.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The descriptor is borrowed from `open_directories`; whoever holds a `Dir` must not close it.
struct Dir {
    int fd = -1;
    std::string path;
};

// Directories opened once stay open for the run: a walk opens each directory on its way only the
// first time.
std::map<std::string, int>& open_directories() {
    // `last_found` and a page's `temp_dir_fd` keep using these descriptors long after the walk
    // that opened them, so an entry must not be closed while either may still need it.
    static std::map<std::string, int> dirs;
    return dirs;
}

HostStatus directory_at(const std::string& path, Dir& dir) {
    auto& dirs = open_directories();
    if (auto it = dirs.find(path); it != dirs.end()) {
        dir = Dir{it->second, path};
        return {};
    }
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return status_of(kDosPathNotFound);
    dirs.emplace(path, fd);
    dir = Dir{fd, path};
    return {};
}

// Returns the optional itself so that `change_directory` can empty it. A failed `getcwd` leaves it
// empty, and the next call tries again.
std::optional<std::string>& current_directory() {
    static std::optional<std::string> cwd;
    if (!cwd) {
        char path[PATH_MAX];
        if (getcwd(path, sizeof path) != nullptr) cwd = path;
    }
    return cwd;
}

std::string join(const std::string& dir, const std::string& leaf) {
    // The root already ends in a slash: "/" and "a" give "/a", not "//a", which would be a second
    // key for the same directory.
    return dir == "/" ? "/" + leaf : dir + "/" + leaf;
}

// The host directory of a drive letter, from TRAVEX_DRIVE_<letter>; null when there is none.
const char* drive_root(char drive) {
    // Only upper-case letters have a mapping: 'C' reads TRAVEX_DRIVE_C, and 'c' finds nothing.
    if (drive < 'A' || drive > 'Z') return nullptr;
    const char variable[] = {'T', 'R', 'A', 'V', 'E', 'X',   '_', 'D',
                             'R', 'I', 'V', 'E', '_', drive, '\0'};
    const char* root = std::getenv(variable);
    return root == nullptr || *root == '\0' ? nullptr : root;
}

HostStatus start_directory(const HostName& name, Dir& dir) {
    if (name.drive != 0) {
        const char* root = drive_root(name.drive);
        if (root == nullptr) return status_of(kDosInvalidDrive);
        // Whatever stops the mapped directory from opening is reported as an invalid drive.
        if (!directory_at(root, dir).ok()) return status_of(kDosInvalidDrive);
        return {};
    }
    if (name.absolute) return directory_at("/", dir);
    if (!current_directory()) return status_of(kDosPathNotFound);
    std::string path = *current_directory();
    for (int i = 0; i < name.climb; ++i) {
        if (path == "/") return status_of(kDosInvalidName);
        // From "/srv/data" the slash at 4 leaves "/srv"; the slash at 0 then gives "/", since
        // cutting there would leave an empty path.
        const std::size_t slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return directory_at(path, dir);
}

struct Resolved {
    Dir dir;
    std::string leaf;  // the host name of the last component, or its 8+3 form when missing
    bool exists = false;
};

// Walks every component but the last as a directory, then looks the last one up.
HostStatus resolve(const HostName& name, Resolved& out) {
    Dir dir;
    if (HostStatus status = start_directory(name, dir); !status.ok()) return status;
    if (name.parts.empty()) return status_of(kDosAccessDenied);  // a root is no file
    for (std::size_t i = 0; i + 1 < name.parts.size(); ++i) {
        std::string found;
        if (!find_entry(dir.fd, name.parts[i], false, found)) return status_of(kDosPathNotFound);
        struct stat st {};
        // Follows links, so a link to a directory counts as one.
        if (fstatat(dir.fd, found.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode)) {
            return status_of(kDosPathNotFound);
        }
        if (HostStatus status = directory_at(join(dir.path, found), dir); !status.ok()) {
            return status;
        }
    }
    out.dir = dir;
    out.exists = find_entry(dir.fd, name.parts.back(), false, out.leaf);
    if (!out.exists) out.leaf = name.parts.back();
    return {};
}

// Where a name starts from: its drive's mapping, the current directory, or the root.
std::string_view root_of(const HostName& name) {
    if (name.drive != 0) {
        const char* root = drive_root(name.drive);
        return root == nullptr ? std::string_view() : std::string_view(root);
    }
    if (!name.absolute && current_directory()) return *current_directory();
    return "/";
}

// The file read last, as it was found. The listing is opened again for every row; while its name
// and starting point stay the same, that costs one openat, with no walk and no fstat.
struct LastFound {
    bool valid = false;
    HostName name;
    // Compared again at every open: a changed drive mapping or current directory makes the same
    // name mean another file.
    std::string root;
    Resolved at;
    HostFile kind;  // what the file was: device, seekable, identity
};

LastFound& last_found() {
    static LastFound last;
    return last;
}

// Device and inode together name a file whatever path led to it, so two links to one file compare
// equal.
FileIdentity identity_of(const struct stat& st) {
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

// Opens a found file read-only; `known` tells what the file was when it was opened before.
HostStatus open_read_only(const Resolved& at, bool deny_writes, HostFile& file,
                          const HostFile* known = nullptr) {
    int fd;
    do {
        // `O_NOCTTY` keeps a terminal opened by name from becoming the controlling terminal of the
        // process.
        fd = openat(at.dir.fd, at.leaf.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && try_again());
    if (fd < 0) return from_errno(errno, kDosGeneralFailure);
    file = HostFile{};
    file.fd = fd;
    if (known != nullptr) {
        file.device = known->device;
        file.seekable = known->seekable;
        file.identity = known->identity;
    } else {
        struct stat st {};
        // Opening a directory read-only succeeds on Linux, so it has to be turned away here.
        // Asking the descriptor and not the name describes the very file that was opened.
        if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            close(fd);
            file = HostFile{};
            return status_of(kDosAccessDenied);
        }
        file.device = S_ISCHR(st.st_mode);
        file.seekable = S_ISREG(st.st_mode);
        file.identity = identity_of(st);
    }
    if (deny_writes && file.seekable) {
        // Start and length stay zero, which covers the whole file however it grows. The lock is
        // shared, so several readers can hold it, and it belongs to this open file, so closing the
        // descriptor releases it.
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        // Does not wait. Only a conflicting lock refuses the open; on a file system without locks
        // the file opens unlocked.
        if (fcntl(fd, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES)) {
            close(fd);
            file = HostFile{};
            return status_of(kDosAccessDenied, kDosLockViolation);
        }
    }
    return {};
}

// The file a symbolic link finally names, as a directory and a name in it.
bool link_target(const Dir& dir, const std::string& leaf, Dir& target_dir, std::string& target) {
    char real[PATH_MAX];
    if (realpath(join(dir.path, leaf).c_str(), real) == nullptr) return false;
    const std::string path = real;
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    if (!directory_at(parent, target_dir).ok()) return false;
    target = path.substr(slash + 1);
    return true;
}

HostStatus create_temporary(const Dir& dir, HostFile& file) {
    // Process id and counter make the name differ between processes and between calls. The leading
    // dot hides the file from `find_entry` until it is renamed.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            ".travex-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
        const int fd =
            openat(dir.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            file.fd = fd;
            file.temp_dir_fd = dir.fd;
            file.temp_name = name;
            return {};
        }
        if (errno == EEXIST) continue;
        // Differs from `from_errno` on purpose of the stage: with no room even for the new entry,
        // the file cannot be made, which is not the disk filling up during a write.
        if (errno == ENOSPC || errno == EDQUOT) return status_of(kDosAccessDenied, kDosCannotMake);
        if (errno == ENOENT) return status_of(kDosPathNotFound);
        return from_errno(errno, kDosGeneralFailure);
    }
    return status_of(kDosAccessDenied);
}

}  // namespace

std::string dos_form(std::string_view component, bool wildcards) {
    if (component.empty() || component.front() == '.') return {};
    std::string upper(component);
    for (char& c : upper) {
        const auto code = static_cast<unsigned char>(c);
        if (is_forbidden(code)) return {};
        if ((c == '*' || c == '?') && !wildcards) return {};
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    const std::size_t dot = upper.find('.');
    std::string base = upper.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : upper.substr(dot + 1);
    // A dotless name spills into the extension: "longfilename" becomes "LONGFILE.NAM". With a dot,
    // a base over eight characters has no 8+3 form.
    if (base.size() > 8) {
        if (dot != std::string::npos) return {};
        ext = base.substr(8);
        base.resize(8);
    }
    // Must come before the cut to three: "a.txt.b" has the extension "TXT.B", which the cut would
    // turn into a valid "TXT".
    if (ext.find('.') != std::string::npos) return {};
    if (ext.size() > 3) ext.resize(3);
    return ext.empty() ? base : base + "." + ext;
}

// A "?" also matches the padding, so "A*.*" finds plain "A".
bool wildcard_match(std::string_view pattern, std::string_view name) {
    const std::string p = fcb_form(pattern);
    const std::string n = fcb_form(name);
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '?' && p[i] != n[i]) return false;
    }
    return true;
}

bool find_entry(int dir_fd, std::string_view component, bool wildcards, std::string& found) {
    const std::string wanted(component);
    struct stat st {};
    if (!wildcards && !wanted.empty() && wanted.front() != '.' &&
        fstatat(dir_fd, wanted.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        found = wanted;
        return true;
    }
    const int list_fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0) return false;
    DIR* listing = fdopendir(list_fd);
    if (listing == nullptr) {
        close(list_fd);
        return false;
    }
    // The lowest name is kept because `readdir` gives no fixed order. The matches are copied
    // because `name` points into an entry that the next `readdir` may overwrite.
    std::optional<std::string> by_case, by_form;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.') continue;
        if (!wildcards && ascii_equal_ignoring_case(name, wanted)) {
            if (!by_case || name < *by_case) by_case = std::string(name);
            continue;
        }
        const std::string form = dos_form(name);
        if (form.empty()) continue;
        const bool match = wildcards ? wildcard_match(wanted, form) : form == wanted;
        if (match && (!by_form || name < *by_form)) by_form = std::string(name);
    }
    // Also closes `list_fd`, which the listing took over.
    closedir(listing);
    if (by_case)
        found = *by_case;
    else if (by_form)
        found = *by_form;
    else
        return false;
    return true;
}

HostStatus open_existing(const HostName& name, bool deny_writes, HostFile& file) {
    LastFound& last = last_found();
    // A repeated name skips the walk and opens the remembered entry directly. If that entry has
    // gone, the memory is dropped and the full search runs, since another entry may match now.
    // Other errors, such as a lock violation, are returned as they are.
    if (last.valid && last.name == name && last.root == root_of(name)) {
        HostStatus status = open_read_only(last.at, deny_writes, file, &last.kind);
        if (status.error != kDosFileNotFound) return status;
        last.valid = false;
    }
    Resolved at;
    if (HostStatus status = resolve(name, at); !status.ok()) return status;
    if (!at.exists) return status_of(kDosFileNotFound);
    HostStatus status = open_read_only(at, deny_writes, file);
    if (status.ok()) {
        last.valid = true;
        last.name = name;
        last.root = root_of(name);
        last.at = at;
        // Copies the whole `HostFile`, but its descriptor belongs to the caller and must not be
        // used from here; `open_read_only` takes only the kind and identity.
        last.kind = file;
    }
    return status;
}

HostStatus open_page(const HostName& name, HostFile& file) {
    Resolved at;
    if (HostStatus status = resolve(name, at); !status.ok()) return status;
    file = HostFile{};
    Dir dir = at.dir;
    std::string leaf = at.leaf;
    std::optional<mode_t> keep_mode;
    if (at.exists) {
        struct stat st {};
        // Follows links, so the checks below judge the file that a link leads to.
        if (fstatat(dir.fd, leaf.c_str(), &st, 0) == 0) {
            if (S_ISDIR(st.st_mode)) return status_of(kDosAccessDenied);
            // A device or pipe has to be written to directly; a rename would put a regular file in
            // its place.
            if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
                int fd;
                do {
                    fd = openat(dir.fd, leaf.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
                } while (fd < 0 && try_again());
                if (fd < 0) return from_errno(errno, kDosGeneralFailure);
                file.fd = fd;
                file.device = S_ISCHR(st.st_mode);
                file.identity = identity_of(st);
                return {};
            }
            // The page is replaced by a rename, which the file's own mode would not stop: a
            // page the run may not write stays as it is.
            if (faccessat(dir.fd, leaf.c_str(), W_OK, AT_EACCESS) != 0) {
                return status_of(kDosAccessDenied);
            }
            keep_mode = st.st_mode & 07777;
            // An existing page keeps the identity it has now, not that of the temporary file, so
            // that it can be recognised while the new text is being written.
            file.identity = identity_of(st);
            struct stat link {};
            if (fstatat(dir.fd, leaf.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(link.st_mode)) {
                Dir target_dir;
                std::string target;
                // Aims the temporary file and the rename at the link's target. Renaming over
                // `leaf` itself would replace the link with a regular file and leave the target
                // unchanged.
                if (link_target(dir, leaf, target_dir, target)) {
                    dir = target_dir;
                    leaf = target;
                }
            }
        }
    }
    if (HostStatus status = create_temporary(dir, file); !status.ok()) return status;
    struct stat st {};
    // A new page takes the temporary file's identity, which stays true after closing because a
    // rename keeps the inode.
    if (fstat(file.fd, &st) == 0 && !at.exists) file.identity = identity_of(st);
    // The temporary file was created with default permissions less the umask; this gives it those
    // of the page it replaces.
    if (keep_mode) fchmod(file.fd, *keep_mode);
    file.seekable = true;
    file.final_name = leaf;
    return {};
}

bool find_identity(const HostName& name, FileIdentity& identity) {
    Resolved at;
    if (!resolve(name, at).ok() || !at.exists) return false;
    struct stat st {};
    if (fstatat(at.dir.fd, at.leaf.c_str(), &st, 0) != 0) return false;
    identity = identity_of(st);
    return true;
}

HostFile standard_output() {
    HostFile file;
    file.fd = STDOUT_FILENO;
    file.device = true;
    // Keeps `close_file` from closing the process's own stream.
    file.owned = false;
    return file;
}

HostFile standard_input() {
    HostFile file = standard_output();
    file.fd = STDIN_FILENO;
    return file;
}

HostStatus read_file(HostFile& file, std::uint64_t offset, char* buffer, std::size_t size,
                     std::size_t& got) {
    got = 0;
    ssize_t n;
    do {
        // `pread` takes the place from `offset` and leaves the file position alone. A device or
        // pipe has no position, so `offset` is ignored there. The end of the input is ok with
        // `got` 0, and fewer bytes than asked for are no error.
        n = file.seekable ? pread(file.fd, buffer, size, static_cast<off_t>(offset))
                          : read(file.fd, buffer, size);
    } while (n < 0 && try_again());
    if (n < 0) return from_errno(errno, kDosReadFault);
    got = static_cast<std::size_t>(n);
    return {};
}

HostStatus write_file(HostFile& file, const char* data, std::size_t size) {
    // A write may take only part: of 1,000 bytes with 600 taken, the loop goes on with the other
    // 400. After an error, what was already written stays in the file.
    while (size > 0) {
        const ssize_t n = write(file.fd, data, size);
        if (n < 0 && try_again()) continue;
        if (n < 0) return from_errno(errno, kDosWriteFault);
        // Treated as a full disk, as going round again without progress might never end.
        if (n == 0) return status_of(kDosDiskFull);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

// `keep` matters only for a page with a temporary file. `file` is reset even on failure, so the
// caller cannot close the same descriptor twice.
HostStatus close_file(HostFile& file, bool keep) {
    HostStatus status;
    if (!file.temp_name.empty()) {
        // The text must reach the disk before the rename, or a crash could leave the page's name
        // on an incomplete file. If it fails, the old page stays.
        if (keep && fsync(file.fd) != 0) {
            status = from_errno(errno, kDosWriteFault);
            keep = false;
        }
        close(file.fd);
        // Both names are in one directory, so the rename swaps the page in a single step and
        // readers see either the old text or the new.
        if (keep && renameat(file.temp_dir_fd, file.temp_name.c_str(), file.temp_dir_fd,
                             file.final_name.c_str()) != 0) {
            status = from_errno(errno, kDosWriteFault);
            keep = false;
        }
        if (!keep) unlinkat(file.temp_dir_fd, file.temp_name.c_str(), 0);
    } else if (file.owned && file.fd >= 0) {
        close(file.fd);
    }
    file = HostFile{};
    return status;
}

bool change_directory(const std::string& path) {
    if (chdir(path.c_str()) != 0) return false;
    // Done only after `chdir` succeeded. The next relative name reads the new directory, and
    // `open_existing` sees its remembered root differ and walks again.
    current_directory().reset();
    return true;
}

std::string find_first(std::string_view pattern) {
    const bool wildcards = pattern.find_first_of("*?") != std::string_view::npos;
    // Wildcards pass through the 8+3 rules only when the pattern has some. A pattern with no valid
    // form finds nothing.
    const std::string form = dos_form(pattern, wildcards);
    if (form.empty()) return {};
    std::string found;
    if (!find_entry(AT_FDCWD, form, wildcards, found)) return {};
    const std::string found_form = dos_form(found);
    return found_form.empty() ? found : found_form;
}

}  // namespace travex::host
