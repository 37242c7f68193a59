// What a host call answers: a DOS error code, with the extended error behind an access denial,
// and the one table that turns a system error into those codes.
#pragma once

#include <string>

namespace travex::host {

inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidDrive = 15;
inline constexpr int kDosWriteFault = 29;
inline constexpr int kDosReadFault = 30;
inline constexpr int kDosGeneralFailure = 31;
inline constexpr int kDosSharingViolation = 32;
inline constexpr int kDosLockViolation = 33;
inline constexpr int kDosDiskFull = 39;
inline constexpr int kDosCannotMake = 82;
inline constexpr int kDosInvalidName = 123;
inline constexpr int kInterrupted = 1000;  // a signal the run ends by came in; not a DOS code
// Extended errors behind an access denial that name what the file is, where DOS has no code.
inline constexpr int kNotAPage = 1001;     // a block device, socket or other such file
inline constexpr int kNotRegular = 1002;   // a file read as records that is no regular file
inline constexpr int kNotDosName = 1003;   // a typed part the DOS rules refuse, not there as typed
inline constexpr int kPipeRefused = 1004;  // a FIFO or socket where a board run reads a file

struct HostStatus {
    int error = 0;     // 0 for success
    int extended = 0;  // the extended error: a sharing or lock violation behind an access denial
    int system_error = 0;  // the errno behind it, when there was one
    bool ok() const { return error == 0; }
};

inline HostStatus status_of(int error, int extended = 0, int system_error = 0) {
    return HostStatus{error, extended, system_error};
}

// Why a call failed, in words for the operator: the system's own, or the lookup's.
std::string reason(const HostStatus& status);

// The DOS error of a system error; `fallback` for one the table does not name.
HostStatus from_errno(int err, int fallback);

// Whether a call that failed should be made again: it was interrupted by a signal the run does
// not end by. A signal the run ends by makes the call give up, so the run sees it at once.
bool try_again();

}  // namespace travex::host
