/*
 * Works out the address under which visitors reach each area's download directory, and keeps the
 * folder of symbolic links behind those addresses in step. area_links goes first: it gives every
 * eligible area a name, a target and, where the directory lies inside the site, its path there.
 * link_path turns one such record into URL text, while publish_links compares the records with the
 * folder on disk and passes the differences to the publication. remove_empty_links is the closing
 * step, once the removals have taken effect.
 */
#include "run/download_links.h"

#include <algorithm>
#include <set>

#include "dos/run_stop.h"
#include "host/page_commit.h"
#include "host/site.h"
#include "io/file_errors.h"
#include "io/names.h"
#include "page/html.h"
#include "page/outputs.h"

namespace travex {

namespace {

Text lower_of(Text text) {
    to_lower_ascii(text);
    return text;
}

// The path of `path` below `site`, when it lies there; a directory the board keeps for itself
// is no such place.
std::string path_in_site(const std::string& path, const std::string& site) {
    // The slash test keeps a sibling out: with the site "/srv/board", "/srv/board2/x" shares the
    // prefix but has "2" where the slash must be. The site itself is refused too, as nothing would
    // be left below it.
    if (site.empty() || path.size() <= site.size() + 1 || !path.starts_with(site) ||
        path[site.size()] != '/') {
        return {};
    }
    std::string below = path.substr(site.size() + 1);
    // Compared in lower case, so that another spelling of a reserved directory is refused as well.
    const std::string first = lower_of(below.substr(0, below.find('/')));
    if (first == host::kStateDirectory || first == kLinksDirectory) return {};
    return below;
}

}  // namespace

std::map<long, AreaLink> area_links(RunState& run, const std::vector<Area>& areas,
                                    const Visitor& visitor, const std::string& site) {
    std::map<long, AreaLink> links;
    std::map<std::string, AreaLink> of_directory;  // by Linux path
    std::set<std::string> taken;                   // names in lower case
    for (const Area& area : areas) {
        DosName dos;
        if (!is_board_area(area) || area.download_dir.empty() ||
            !hidden_from_visitors(area, visitor).empty() ||
            !valid_name(area.download_dir, NameOrigin::record, dos)) {
            continue;
        }
        // Without its closing slashes a directory has one spelling as a map key, and its last part
        // is not empty; a lone "/" is kept.
        std::string path = host_path(run, dos);
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (const auto known = of_directory.find(path); known != of_directory.end()) {
            links[area.number] = known->second;
            continue;
        }
        AreaLink link;
        link.name = path.substr(path.find_last_of('/') + 1);
        // A name the site could not hold as a link of its own (a hidden one, a drive's root)
        // goes by its area.
        if (!is_link_name(link.name)) link.name = "area" + std::to_string(area.number);
        // Names differing only in case count as the same. If area 3 has "/a/utils" and area 7
        // "/b/Utils", area 7 gets "Utils-7", so the order of the areas decides who keeps the plain
        // name.
        if (!taken.insert(lower_of(link.name)).second) {
            link.name += "-" + std::to_string(area.number);
            taken.insert(lower_of(link.name));
        }
        // Looked up only after the name is settled: a directory that is missing for now still
        // holds its name, and the other areas' links do not shift.
        host::FileIdentity identity;
        link.exists = find_file(run, dos, identity);
        link.in_site = path_in_site(path, site);
        link.target = path;
        of_directory.emplace(path, link);
        links[area.number] = link;
    }
    return links;
}

Text link_path(const AreaLink& link, bool base_given) {
    Text path;
    if (base_given || link.in_site.empty()) {
        if (!base_given) path = Text(kLinksDirectory) + "/";
        append_percent_encoded(path, link.name);
    } else {
        // Encodes part by part, so that the separators stay plain slashes. For "a/b" the parts
        // start at 0 and 2; then `at` becomes 4, past the size of 3, and the loop ends.
        for (std::size_t at = 0, end = 0; at <= link.in_site.size(); at = end + 1) {
            end = std::min(link.in_site.find('/', at), link.in_site.size());
            if (at > 0) path += '/';
            append_percent_encoded(path, std::string_view(link.in_site).substr(at, end - at));
        }
    }
    path += '/';
    return path;
}

void publish_links(RunState& run, const std::map<long, AreaLink>& links, bool own_folder,
                   const Manifest& before, Manifest& now, int site, const Text& directory,
                   Publication& publication) {
    // Keyed by name, so areas sharing a directory ask for one link. The pointers lead into
    // `links`, which must outlive this map.
    std::map<std::string, const AreaLink*> wanted;
    for (const auto& [number, link] : links) {
        if (own_folder && link.in_site.empty() && link.exists) wanted.emplace(link.name, &link);
    }
    const std::string prefix = std::string(kLinksDirectory) + "/";
    host::Fd folder;
    const host::HostStatus status =
        host::open_links_directory(site, kLinksDirectory, !wanted.empty(), folder);
    const Text shown = directory + kLinksDirectory;
    if (!status.ok() && own_folder && status.error != host::kDosPathNotFound) {
        raise_error(kFileAlreadyOpen, shown +
                                          " is the board's folder of links to its download "
                                          "directories and is no directory of its own: remove it");
    }
    if (!status.ok()) return;
    const int dir = publication.hold(std::move(folder));
    std::vector<host::DirEntry> entries = host::list_entries(dir);
    host::sweep_temporaries(dir, entries);
    for (const host::DirEntry& entry : entries) {
        const auto want = wanted.find(entry.leaf);
        if (want != wanted.end() && !entry.link) {
            raise_error(kFileAlreadyOpen, shown + "/" + entry.leaf +
                                              " is no link the board made, and an area's "
                                              "link takes its name: remove it");
        }
        // A link that is already right is only entered in the manifest and struck from `wanted`.
        // One with another target stays in `wanted` and is replaced below, so it must not be
        // removed here.
        std::string target;
        if (want != wanted.end() && host::read_link(dir, entry.leaf, target) &&
            target == want->second->target) {
            now.pages.push_back(prefix + entry.leaf);
            wanted.erase(want);
        } else if (want == wanted.end() && entry.link && is_link_name(entry.leaf) &&
                   (own_folder || before.has_page(prefix + entry.leaf))) {
            publication.remove(dir, entry.leaf, made_name(directory, kLinksDirectory), Text(),
                               prefix + entry.leaf);
        }
    }
    // What remains is missing or points elsewhere.
    for (const auto& [name, link] : wanted) {
        host::PreparedPage prepared;
        if (const host::HostStatus made = host::prepare_link(dir, link->target, name, prepared);
            !made.ok()) {
            raise_open_error(run, made, OpenKind::writing, made_name(directory, kLinksDirectory));
        }
        publication.add(prepared, commit_order(Output::download_link), prefix + name);
        now.pages.push_back(prefix + name);
    }
}

// publish_links only hands its removals over, so before the commit the folder would still hold the
// old links.
void remove_empty_links(int site) {
    host::remove_if_empty(site, kLinksDirectory);
}

}  // namespace travex
