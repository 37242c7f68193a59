#include "io/names.h"

#include "host/page_file.h"
#include "host/reading.h"

namespace travex {

Text host_path(RunState& run, const DosName& name) {
    switch (name.device) {
        case DeviceKind::none:
            return host::host_path_of(run.walk, name.host);
        case DeviceKind::keyboard:
            return "standard input";
        case DeviceKind::console:
        case DeviceKind::screen:
            return "standard output";
        case DeviceKind::unavailable:
            break;
    }
    return "no such device";
}

Text host_path(RunState& run, const Text& name) {
    return host_path(run, canonical_name(name));
}

Text described(RunState& run, const DosName& name) {
    return name.canonical + " (" + host_path(run, name) + ")";
}

bool find_file(RunState& run, const DosName& name, host::FileIdentity& identity) {
    return name.device == DeviceKind::none && host::find_identity(run.walk, name.host, identity);
}

bool same_file(RunState& run, const DosName& first, const DosName& second) {
    host::FileIdentity x, y;
    return find_file(run, first, x) && find_file(run, second, y) && x == y;
}

PageTarget page_target(RunState& run, const DosName& page) {
    PageTarget target;
    if (page.device != DeviceKind::none) return target;
    if (!host::page_path(run.walk, page.host, target.path, target.exists, target.identity).ok()) {
        target = PageTarget{};
    }
    return target;
}

bool file_state(RunState& run, const DosName& name, host::FileState& out) {
    return name.device == DeviceKind::none && host::find_state_afresh(run.walk, name.host, out);
}

}  // namespace travex
