/*
 * Holds the directory a run publishes into and decides which pages of the last run still stand.
 * open_site comes first: it takes the lock, sweeps leftovers and loads the manifest. The page
 * checks then compare a page's key and file state with its record. After the pages are committed,
 * record_pages takes their new states and write_manifest saves them for the next run.
 * output_is_as_recorded and record_pages look pages up through run.site, which open_site does not
 * set itself.
 */
#include "run/site.h"

#include "area/area_record.h"
#include "dos/run_stop.h"
#include "host/reading.h"
#include "host/regular_files.h"
#include "host/site.h"
#include "io/breaks.h"
#include "io/file_errors.h"
#include "io/names.h"

namespace travex {

int lock_wait_seconds(Console& screen) {
    const Text typed = environment_value("TRAVEX_LOCK_WAIT");
    if (typed.empty()) return 60;
    // The limit of five digits also keeps std::stoi within range. "0" and "007" are taken, while
    // "-5" and "1.5" fall back to 60.
    if (typed.size() > 5 || typed.find_first_not_of("0123456789") != Text::npos) {
        screen.warn("TRAVEX_LOCK_WAIT=" + clean_text(typed) +
                    " is not a number of seconds from 0 to 99999; 60 s is used");
        return 60;
    }
    return std::stoi(typed);
}

void hold_directory(RunState& run, const DosName& name, const Text& shown, host::Fd& held) {
    if (const host::HostStatus status = host::open_parent(run.walk, name.host, held);
        !status.ok()) {
        raise_open_error(run, status, OpenKind::writing, name);
    }
    const int seconds = lock_wait_seconds(run.console);
    const host::HostStatus status = host::lock_directory(held.get(), seconds);
    // An interrupted wait goes to check_break before the status is read as a lock failure.
    if (status.error == host::kInterrupted) check_break();
    if (status.extended == host::kDosLockViolation) {
        raise_busy("another run of travex is publishing into " + shown + "; waited " +
                   std::to_string(seconds) + " s for it (TRAVEX_LOCK_WAIT), try again later");
    }
    if (!status.ok()) {
        raise_error(kPathFileAccessError, shown + ": cannot be locked: " + host::reason(status));
    }
}

BoardDirectory open_site(RunState& run, const DosName& index, const Text& shown) {
    BoardDirectory site;
    hold_directory(run, index, shown, site.dir);
    // Listed and swept only once the lock is held, so that temporaries of a run still publishing
    // here are not taken for leftovers.
    site.entries = host::list_entries(site.dir.get());
    host::sweep_temporaries(site.dir.get(), site.entries);
    if (const host::HostStatus status =
            host::open_state_directory(site.dir.get(), true, site.state);
        !status.ok()) {
        raise_error(kPathFileAccessError,
                    shown + host::kStateDirectory +
                        ": the board's state directory: " + host::reason(status));
    }
    std::vector<host::DirEntry> state_entries = host::list_entries(site.state.get());
    host::sweep_temporaries(site.state.get(), state_entries);
    // When the manifest cannot be mapped, site.manifest stays as constructed, without records read
    // from disk.
    if (host::MappedFile bytes; host::map_state_file(site.state.get(), kManifestFile, bytes)) {
        site.manifest = parse_manifest(bytes.bytes());
    }
    return site;
}

bool page_is_as_recorded(RunState& run, const PageRecord* last, std::uint64_t key,
                         const DosName& name) {
    if (last == nullptr || last->key != key) return false;
    const PageTarget target = page_target(run, name);
    // The key shows that the values are the same, the state that nobody has changed or replaced
    // the file since.
    return target.exists && !target.in_place && target.state == last->state;
}

bool read_recorded_page(RunState& run, const PageRecord* last, const DosName& name,
                        std::string& bytes) {
    // Looked at before it is opened, so that nothing put in a piece's place, such as a FIFO,
    // holds the run up.
    if (last == nullptr || !page_is_as_recorded(run, last, last->key, name)) return false;
    host::HostFile file;
    host::FileState state;
    // The state is taken again from the opened file, since the name may have come to mean another
    // file after the first look.
    if (!host::open_existing(run.walk, name.host, false, file).ok() ||
        !host::state_of(file, state) || state != last->state) {
        return false;
    }
    bytes.resize(state.size);
    for (std::size_t got = 0; got < bytes.size();) {
        std::size_t part = 0;
        // A read may return less than asked: of 10000 bytes, a first part of 4096 leaves 5904 to
        // ask for. A part of 0 means the file ended early; `bytes` is then only partly filled and
        // must not be used.
        if (!host::read_file(file, got, bytes.data() + got, bytes.size() - got, part).ok() ||
            part == 0) {
            return false;
        }
        got += part;
    }
    return true;
}

bool output_is_as_recorded(RunState& run, const PageRecord* last, std::uint64_t key,
                           const std::string& leaf) {
    if (last == nullptr || last->key != key) return false;
    host::FileState state;
    bool in_place = false;
    return host::entry_state_at(run.site, leaf, state, in_place) && !in_place &&
           state == last->state;
}

void record_pages(RunState& run, Manifest& manifest) {
    for (PageRecord& record : manifest.records) {
        bool in_place = false;
        if (!host::entry_state_at(run.site, record.leaf, record.state, in_place)) {
            // Clears the state carried in the record, so that an old one is not saved for a page
            // that could not be looked at.
            record.state = {};
        }
    }
}

void write_manifest(const BoardDirectory& site, const Manifest& manifest) {
    const host::HostStatus status =
        host::write_state_file(site.state.get(), kManifestFile, manifest_text(manifest));
    if (!status.ok()) {
        raise_error(
            status.error == host::kDosDiskFull ? kDiskFull : kPathFileAccessError,
            Text(host::kStateDirectory) + "/" + kManifestFile + ": " + host::reason(status));
    }
}

}  // namespace travex
