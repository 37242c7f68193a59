// The file-name rules: a name as the operator or a record gives it, turned into its canonical
// form (upper case, 8+3 components, "." and ".." worked out) and the host name it stands for, or
// refused with 52 or 64. Pure rules: nothing here asks the host.
#pragma once

#include <string>
#include <vector>

#include "dos/text.h"

namespace travex {

// A name as the name rules leave it: drive-lettered, host-absolute, or relative to the current
// directory, climbing `climb` levels into it first.
struct HostName {
    char drive = 0;  // 'A' to 'Z', or 0 for a host name
    bool absolute = false;
    int climb = 0;
    std::vector<std::string> parts;  // each already in its 8+3 form
    std::string typed_leaf;          // the last part as it was typed, case and length kept
    // The last part is a name the run made: it is that entry exactly, or none, and no name rule
    // or other spelling applies to it.
    bool exact_leaf = false;
    // For a name the operator typed (an option, PROBOARD): each part as typed. A typed part is
    // found first exactly as it stands, dot names included; one the DOS rules refuse
    // (`dos_refused`) only so. Empty for the names in records and listings.
    std::vector<std::string> typed;
    std::vector<bool> dos_refused;
    // The name of a page: a directory part the DOS rules cut is found as typed or in another
    // ASCII case only, never by its 8+3 form, so that a page never lands where it was not typed.
    bool page = false;
    bool operator==(const HostName&) const = default;
};

// The DOS devices a name can stand for: CONS: is standard input and output, SCRN: output only,
// KYBD: input only; the printers, serial ports and PIPE: are not to be had.
enum class DeviceKind { none, console, screen, keyboard, unavailable };

struct DosName {
    DeviceKind device = DeviceKind::none;
    HostName host;
    Text canonical;  // "C:\PB\FILECFG.PRO"; a host name has no drive ("\VAR\WWW\X.HTM", ".\X.HTM")
    Text typed;      // as the operator gave it, which is how messages name it; empty for a record's
};

// Where a name comes from. A name the operator typed (an option, PROBOARD) is a Linux name as
// much as a DOS one: each part that exists exactly as typed is that entry, even where the DOS
// rules would refuse or cut it; the rules apply to the parts that do not. A page's name is typed
// and its directories are never found by their 8+3 form. Names in records and listings follow
// the DOS rules alone. Wildcards are refused in every name.
enum class NameOrigin { record, typed, page };

// Why a name breaks the rules: the run error (0 when it passes) and, for 64, what is wrong.
struct NameFault {
    int error = 0;
    Text diagnostic;
};

// The rules applied: `out` holds the name when the fault's error is 0.
NameFault parse_name(const Text& name, NameOrigin origin, DosName& out);
// The same, raising the fault.
DosName canonical_name(const Text& name, NameOrigin origin = NameOrigin::record);
// Whether the name passes its rules, with the name in `out`.
bool valid_name(const Text& name, NameOrigin origin, DosName& out);
// A name the run makes itself, `leaf` in the directory `directory` as typed (the current one when
// empty): the directory follows the name rules, the leaf is used exactly as it stands.
DosName made_name(const Text& directory, const std::string& leaf);

}  // namespace travex
