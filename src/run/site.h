// The directory a run publishes into, held for the run's whole length: one run at a time writes
// pages there, and a run that waited too long for another ends as busy. The board's run also
// finds there what a killed run left and what the last run published.
#pragma once

#include "dos/dos_name.h"
#include "host/fd.h"
#include "host/site.h"
#include "io/run_state.h"
#include "run/manifest.h"

namespace travex {

// How long a run waits for another publishing into the same directory: TRAVEX_LOCK_WAIT
// seconds, 60 unless set; a value that is not decimal digits (0 to 99999) is said on `screen`,
// and 60 used.
int lock_wait_seconds(Console& screen);

// Opens and locks the directory a page of `name` goes into: held until `held` is closed. `shown`
// names the directory for the operator.
void hold_directory(RunState& run, const DosName& name, const Text& shown, host::Fd& held);

// The board's directory, the index's, held, with what a killed run left there swept away and the
// manifest of the last run read.
struct BoardDirectory {
    host::Fd dir;
    host::Fd state;  // the state directory, ".travex"
    Manifest manifest;
    std::vector<host::DirEntry> entries;  // what the directory held before the run wrote there
};
BoardDirectory open_site(RunState& run, const DosName& index, const Text& shown);
// Whether a page is what the last run made of the same values: its key the one recorded, and
// the page still the file it became.
bool page_is_as_recorded(RunState& run, const PageRecord* last, std::uint64_t key,
                         const DosName& name);
// The bytes of the page `name` into `bytes`, when it is still the file the last run recorded
// (`last`); false when it is not, or cannot be read.
bool read_recorded_page(RunState& run, const PageRecord* last, const DosName& name,
                        std::string& bytes);
// The same for a page the board's run makes, `leaf` of the site's directory, which the run holds.
bool output_is_as_recorded(RunState& run, const PageRecord* last, std::uint64_t key,
                           const std::string& leaf);
// Records what each page of `manifest`, a leaf of the site's directory, now is, as the commit
// left it.
void record_pages(RunState& run, Manifest& manifest);

// Writes the manifest into the state directory.
void write_manifest(const BoardDirectory& site, const Manifest& manifest);

}  // namespace travex
