// The file-name rules: a name as the operator or a record gives it, turned into its canonical
// form (upper case, 8+3 components, "." and ".." worked out) or refused with 52 or 64.
#pragma once

#include "host/directories.h"
#include "host/short_names.h"
#include "text/text.h"

namespace travex {

// The DOS devices a name can stand for: CONS: is standard input and output, SCRN: output only,
// KYBD: input only; the printers, serial ports and PIPE: are not to be had.
enum class DeviceKind { none, console, screen, keyboard, unavailable };

struct DosName {
    DeviceKind device = DeviceKind::none;
    host::HostName host;
    Text canonical;  // "C:\PB\FILECFG.PRO"; a host name has no drive ("\VAR\WWW\X.HTM", ".\X.HTM")
};

// Where a name comes from. A name the operator typed (an option, PROBOARD) is a Linux name as
// much as a DOS one: each part that exists exactly as typed is that entry, even where the DOS
// rules would refuse or cut it; the rules apply to the parts that do not. A page's name is typed
// and its directories are never found by their 8+3 form. Names in records and listings follow
// the DOS rules alone. Wildcards are refused in every name.
enum class NameOrigin { record, typed, page };

DosName canonical_name(const Text& name, NameOrigin origin = NameOrigin::record);
// The same when the name passes its rules; false, with nothing raised, when it does not.
bool valid_name(const Text& name, NameOrigin origin, DosName& out);
// A name the run makes itself, `leaf` in the directory `directory` as typed (the current one when
// empty): the directory follows the name rules, the leaf is used exactly as it stands.
DosName made_name(const Text& directory, const std::string& leaf);
// The Linux path a name leads to, for what the run tells the operator.
Text host_path(const Text& name);

}  // namespace travex
