// The links a board without a base URL serves its download directories through: "files/<name>"
// beside the index, one per directory outside the index's own, named from the inputs alone, made
// or replaced in the board's one commit and removed there when no area a visitor may see has it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "area/area_record.h"
#include "area/board_config.h"
#include "io/publication.h"
#include "io/run_state.h"
#include "run/manifest.h"

namespace travex {

struct AreaLink {
    // The directory's last part as the disk stores it, or, where an earlier area's directory of
    // another path has that last part in any case, with "-" and the area's number ("utils-7").
    Text name;
    std::string target;  // the directory's Linux path
    // Its path below the index's directory, for a directory that lies there; else empty.
    std::string in_site;
    bool exists = false;
};

// The link of each area a visitor may see that has a download directory, by area number, in area
// order; areas of one directory share its link. `site` is the Linux path of the index's directory.
std::map<long, AreaLink> area_links(RunState& run, const std::vector<Area>& areas,
                                    const Visitor& visitor, const std::string& site);

// What an area's links put after the base URL, percent-encoded and with its "/": with a base,
// the link's name; without one, the directory's path in the site, or its link in "files/".
Text link_path(const AreaLink& link, bool base_given);

// Hands `publication` each link of `links` that the site `site` (held) lacks or has to another
// target, each entered in `now`, and the removal of the links in "files/" that are not among
// them: with `own_folder` (no base URL) every such link, whoever made it, so that no lost
// manifest leaves a hidden area reachable; else only those `before` names, so that a folder of
// the sysop's own keeps its links. Without a base URL, a "files" that is not a directory of its
// own, or an entry there of a link's name that is no link, ends the run (55).
void publish_links(RunState& run, const std::map<long, AreaLink>& links, bool own_folder,
                   const Manifest& before, Manifest& now, int site, const Text& directory,
                   Publication& publication);
// Removes "files" once it holds nothing.
void remove_empty_links(int site);

}  // namespace travex
