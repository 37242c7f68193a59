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

DosName canonical_name(const Text& name);
// A name the run makes itself, `leaf` in the directory `directory` as typed (the current one when
// empty): the directory follows the name rules, the leaf is used exactly as it stands.
DosName made_name(const Text& directory, const std::string& leaf);
// The Linux path a name leads to, for what the run tells the operator.
Text host_path(const Text& name);

}  // namespace travex
