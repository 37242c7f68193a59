/*
 * Collects finished pages and files to remove, then makes the whole set visible in one pass. Pages
 * wait under temporary names, and the directories taken over with them stay open in `dirs_`, since
 * the waiting pages refer to those by bare descriptor. `publish` syncs the data, renames the pages
 * in order, removes files and syncs the directories. An error stops it midway: pages already
 * renamed stay, and the destructor drops those still waiting.
 */
#include "io/publication.h"

#include <algorithm>

#include "dos/run_stop.h"
#include "host/site.h"
#include "io/breaks.h"
#include "io/file_errors.h"
#include "io/names.h"

namespace travex {

Publication::~Publication() {
    for (const Waiting& waiting : pages_) host::drop_prepared(waiting.page);
}

void Publication::add(PageFile& page, std::size_t order) {
    host::Fd dir;
    host::PreparedPage prepared = page.prepare(dir);
    if (prepared.temp_name.empty()) return;  // nothing to put in place
    prepared.dir = hold(std::move(dir));
    pages_.push_back(Waiting{order, std::move(prepared), {}});
}

// Keeps one descriptor per directory. For a directory already held, the new `dir` closes on return
// and the older descriptor is given back, so ten pages in one directory share one entry and one
// sync.
int Publication::hold(host::Fd dir) {
    for (const host::Fd& held : dirs_) {
        if (host::same_open_file(held.get(), dir.get())) return held.get();
    }
    dirs_.push_back(std::move(dir));
    return dirs_.back().get();
}

// Takes `page.dir` as it stands and does not add it to `dirs_`; the descriptor must stay open
// until the page is published or dropped.
void Publication::add(host::PreparedPage page, std::size_t order, std::string listed) {
    pages_.push_back(Waiting{order, std::move(page), std::move(listed)});
}

void Publication::remove(int dir, std::string leaf, DosName name, Text shown, std::string listed) {
    removals_.push_back(
        Removal{dir, std::move(leaf), std::move(name), std::move(shown), std::move(listed)});
}

std::vector<std::pair<std::string, std::size_t>> Publication::leaves_to_write() const {
    std::vector<std::pair<std::string, std::size_t>> leaves;
    for (const Waiting& waiting : pages_) {
        leaves.emplace_back(waiting.listed.empty() ? waiting.page.final_name : waiting.listed,
                            waiting.order);
    }
    return leaves;
}

std::vector<std::string> Publication::leaves_to_remove() const {
    std::vector<std::string> leaves;
    for (const Removal& removal : removals_) {
        leaves.push_back(removal.listed.empty() ? removal.leaf : removal.listed);
    }
    return leaves;
}

void Publication::publish() {
    check_break();
    // The contents are synced before the first rename, so that a crash cannot leave a final name
    // on a page whose bytes never reached the disk.
    for (const host::Fd& dir : dirs_) {
        if (const host::HostStatus status = host::sync_file_system(dir.get()); !status.ok()) {
            raise_error(kPathFileAccessError,
                        "the pages cannot be synced: " + host::reason(status));
        }
    }
    // Pages of equal order keep the sequence they were added in: orders 2, 1, 2 give the 1, then
    // the two 2s as added.
    std::stable_sort(pages_.begin(), pages_.end(),
                     [](const Waiting& a, const Waiting& b) { return a.order < b.order; });
    for (Waiting& waiting : pages_) {
        host::PreparedPage& page = waiting.page;
        if (page.temp_name.empty()) continue;
        check_break();
        if (const host::HostStatus status = host::put_in_place(page); !status.ok()) {
            raise_error(status.error == host::kDosDiskFull ? kDiskFull : kPathFileAccessError,
                        page.final_name + ": " + host::reason(status));
        }
        // Marks the page as done: a further `publish` skips it, and the destructor passes on no
        // temporary name for it.
        page.temp_name.clear();
    }
    Console& screen = run_->console;
    for (const Removal& removal : removals_) {
        check_break();
        // A file already gone is passed over without a message. Removals begin after the last
        // rename, so a failed rename leaves these files in place.
        if (!host::has_entry(removal.dir, removal.leaf)) continue;
        const Text& shown = removal.shown;
        if (!shown.empty()) screen.write_open("Removing " + shown + "...");
        if (const host::HostStatus status = host::remove_leaf(removal.dir, removal.leaf);
            !status.ok()) {
            raise_open_error(*run_, status, OpenKind::writing, removal.name);
        }
        if (!shown.empty()) screen.write_line("done.");
    }
    for (const host::Fd& dir : dirs_) host::sync_directory(dir.get());
}

}  // namespace travex
