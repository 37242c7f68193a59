// The board's pages as one commit: each page written out and waiting under a temporary name
// until the run has them all, then synced once and put in place in the order the run gives (what
// a page links before the page), and only then the files no page links any more removed. So a
// run ended at any moment leaves, page by page, the old board or the new, and no page put in
// place links down to one that is not there. A publication that goes without `publish`
// drops every waiting page, and the board stays as it was.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dos/dos_name.h"
#include "host/fd.h"
#include "host/page_commit.h"
#include "io/page_file.h"
#include "io/run_state.h"

namespace travex {

class Publication {
  public:
    explicit Publication(RunState& run) : run_(&run) {}
    Publication(const Publication&) = delete;
    Publication& operator=(const Publication&) = delete;
    ~Publication();

    // Takes the page written out, to be put in place in `order`, lower first; pages of one order
    // in the order they came.
    void add(PageFile& page, std::size_t order);
    // Holds the directory `dir` to the end of the commit, which syncs it; its descriptor.
    int hold(host::Fd dir);
    // Takes a file made ready in a directory it holds, in the site as `listed`, to be put in place
    // in `order`.
    void add(host::PreparedPage page, std::size_t order, std::string listed);
    // The entry `leaf` of the directory `dir` (held by the caller) to remove once every page is
    // in place, in the order asked; its console line names it as `shown`, and one with nothing
    // shown goes without a line. `name` names it in a report of a failure.
    void remove(int dir, std::string leaf, DosName name, Text shown, std::string listed = {});
    // The names in the site of the pages waiting to be put in place, with their order, and of the
    // entries to remove.
    std::vector<std::pair<std::string, std::size_t>> leaves_to_write() const;
    std::vector<std::string> leaves_to_remove() const;
    // Syncs the pages, puts them in place in their order and removes what is to go. A signal that
    // comes in stops it between two renames.
    void publish();

  private:
    RunState* run_;
    std::vector<host::Fd> dirs_;  // the pages' directories, each once
    struct Waiting {
        std::size_t order;
        host::PreparedPage page;
        std::string listed;  // empty: the page's own name
    };
    std::vector<Waiting> pages_;
    struct Removal {
        int dir;
        std::string leaf;
        DosName name;
        Text shown;
        std::string listed;
    };
    std::vector<Removal> removals_;
};

}  // namespace travex
