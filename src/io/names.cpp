/*
 * Finds what a DosName stands for on the host: a standard stream for a device, otherwise a file
 * reached through the run's walk. open_device deals with devices and answers false when the caller
 * has to open a file itself. The lookups for identity, state and page target report a failure as
 * false or as an empty target instead of raising an error.
 */
#include "io/names.h"

#include "dos/run_stop.h"
#include "host/page_file.h"
#include "host/reading.h"

namespace travex {

bool open_device(const DosName& name, DeviceKind wrong_way, host::HostFile& file) {
    if (name.device == DeviceKind::none) return false;
    if (name.device == DeviceKind::unavailable) raise_error(kDeviceUnavailable);
    if (name.device == wrong_way) raise_error(kBadFileMode);
    // wrong_way also tells the direction: a caller that refuses the keyboard is writing and gets
    // standard output, any other is reading and gets standard input.
    file = wrong_way == DeviceKind::keyboard ? host::standard_output() : host::standard_input();
    return true;
}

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

Text described(RunState& run, const DosName& name) {
    const Text& shown = name.typed.empty() ? name.canonical : name.typed;
    const std::string path = host_path(run, name);
    return shown == path ? shown : shown + " (" + path + ")";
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
    // A device yields the default target, whose exists is false, so remove_page does nothing for
    // one.
    if (page.device != DeviceKind::none) return target;
    if (!host::page_path(run.walk, page.host, target.path, target.exists, target.state,
                         target.in_place)
             .ok()) {
        // Whatever a failed lookup left in the fields is discarded, so no caller takes a partial
        // result for a page.
        target = PageTarget{};
    }
    return target;
}

bool file_state(RunState& run, const DosName& name, host::FileState& out) {
    return name.device == DeviceKind::none && host::find_state_afresh(run.walk, name.host, out);
}

}  // namespace travex
