/*
 * Turns a host status into a run error code and a message for the operator, then stops the run
 * with both. The two raising functions follow one pattern: an interruption first lets a pending
 * break stop the run, then the code is chosen from `error`, from the finer `extended` value, and
 * from the kind of open or the device flag. Neither returns, so the order of their tests decides
 * which error wins.
 */
#include "io/file_errors.h"

#include <cerrno>

#include "host/directories.h"
#include "io/breaks.h"
#include "io/names.h"

namespace travex {

namespace {

bool sharing_refused(const host::HostStatus& status) {
    return status.extended == host::kDosSharingViolation ||
           status.extended == host::kDosLockViolation;
}

// The run error of a refused open, by the open's kind.
int open_error(const host::HostStatus& status, OpenKind kind) {
    switch (status.error) {
        case host::kDosPathNotFound:
            return kPathNotFound;
        case host::kDosFileNotFound:
            return kFileNotFound;
        case host::kDosInvalidDrive:
            return kDeviceUnavailable;
        case host::kDosInvalidName:
            return kBadFileName;
        case host::kDosAccessDenied:
            // `extended` splits this case: with kDosLockViolation the result is kPermissionDenied,
            // with kDosCannotMake kTooManyFiles, and with any other value kPathFileAccessError.
            if (sharing_refused(status)) return kPermissionDenied;
            if (status.extended == host::kDosCannotMake) return kTooManyFiles;
            return kPathFileAccessError;
        default:
            if (kind == OpenKind::reading) return kFileNotFound;
            if (kind == OpenKind::writing) return kTooManyFiles;
            return kPathFileAccessError;
    }
}

}  // namespace

Text failure(RunState& run, const DosName& name, const host::HostStatus& status) {
    return described(run, name) + ": " + host::reason(status);
}

void raise_open_error(RunState& run, const host::HostStatus& status, OpenKind kind,
                      const DosName& name, Site where, const Text& hint) {
    // With no break pending this returns, and the interruption is reported below as an ordinary
    // failed open.
    if (status.error == host::kInterrupted) check_break();
    if (status.error == host::kDosInvalidDrive) {
        const char drive = name.host.drive;
        const Text variable = Text("TRAVEX_DRIVE_") + drive;
        const std::string mapped = host::drive_mapping(drive);
        if (mapped.empty()) {
            raise_error(kDeviceUnavailable,
                        Text("drive ") + drive + ": is not mapped; set " + variable +
                            " to its Linux directory",
                        where);
        }
        // With drive C mapped to "srv/c", a plain file, the message reads "TRAVEX_DRIVE_C=srv/c is
        // not a directory (a relative path: give the directory from /)".
        Text why = status.system_error == ENOTDIR ? Text(" is not a directory")
                                                  : ": " + host::reason(status);
        // Taken from the current directory, which cron's is not.
        if (!mapped.starts_with("/")) why += " (a relative path: give the directory from /)";
        raise_error(kDeviceUnavailable, variable + "=" + mapped + why, where);
    }
    Text why = failure(run, name, status);
    // A name that is not found, or that breaks the DOS rules, says where it came from.
    const bool missing = status.error == host::kDosFileNotFound ||
                         status.error == host::kDosPathNotFound ||
                         status.extended == host::kNotDosName;
    if (missing && !hint.empty()) why += " (" + hint + ")";
    raise_error(open_error(status, kind), why, where);
}

// The device test comes before the others, so a full disk or a lock conflict reported for a device
// still ends as kDeviceIoError.
void raise_transfer_error(RunState& run, const host::HostStatus& status, const DosName& name,
                          bool device, Site where) {
    if (status.error == host::kInterrupted) check_break();
    const Text why = failure(run, name, status);
    if (device) raise_error(kDeviceIoError, why, where);
    if (sharing_refused(status)) raise_error(kPermissionDenied, why, where);
    if (status.error == host::kDosDiskFull) raise_error(kDiskFull, why, where);
    raise_error(kPathFileAccessError, why, where);
}

}  // namespace travex
