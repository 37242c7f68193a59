/*
 * Checks, ahead of the writing, that the files a run is to write do not collide with each other,
 * with its inputs or with the names the board keeps. `refuse_overlaps` compares the planned pages
 * by file identity and by the names a lookup could find them under. The other two refusals compare
 * names in lower case with the reserved ones, for the index and inputs and for the entries of a
 * directory. A collision is raised as `kFileAlreadyOpen` with a message naming what collides.
 */
#include "run/page_set.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "dos/run_stop.h"
#include "dos/short_names.h"
#include "dos/text.h"
#include "host/site.h"
#include "io/names.h"
#include "page/outputs.h"

namespace travex {

namespace {

// The largest value of the type, so that `std::min` with a real position gives that position.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The parts are views into `path`, which must outlive them. A path without a slash has an empty
// directory.
std::pair<std::string_view, std::string_view> split_path(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {std::string_view(), path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// For a name a lookup takes pages by in one directory (alike but for case, or with one 8+3
// form): the earliest page of that name, and the earliest that does not exist yet, since two
// pages that both exist are one only by identity.
struct NameSeen {
    std::size_t first = kNone;
    std::size_t first_absent = kNone;
};

// The names a lookup in the directory of `path` finds it by, each keyed by its directory.
std::vector<std::string> lookup_keys(std::string_view path) {
    const auto [directory, leaf] = split_path(path);
    Text folded(leaf);
    to_lower_ascii(folded);
    // The letter after the slash keeps the two kinds of key apart, so a folded name cannot match
    // another page's 8+3 form: "/w/Index.htm" gives "/w/cindex.htm", and its form, if it has one,
    // goes under "/w/f".
    std::vector<std::string> keys{std::string(directory) + "/c" + folded};
    const std::string form = dos_form(leaf);
    if (!form.empty()) keys.push_back(std::string(directory) + "/f" + form);
    return keys;
}

// Whether `lower`, a name in lower case, is the search page or a page of all files.
bool is_reserved_page(const Text& lower) {
    const OutputOf of = output_of(lower);
    return of.kind != nullptr &&
           (of.kind->output == Output::search_page || of.kind->output == Output::all_files);
}

Text lower_of(std::string_view leaf) {
    Text lower(leaf);
    to_lower_ascii(lower);
    return lower;
}

}  // namespace

void refuse_overlaps(RunState& run, const std::vector<PlannedPage>& pages,
                     const std::vector<DosName>& inputs) {
    std::vector<std::pair<Text, host::FileIdentity>> read;
    for (const DosName& input : inputs) {
        host::FileIdentity identity;
        // An input that is not found has no identity to compare and is left out.
        if (find_file(run, input, identity)) read.emplace_back(input.canonical, identity);
    }
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> identities;
    std::unordered_map<std::string, NameSeen> names;
    for (std::size_t at = 0; at < pages.size(); ++at) {
        const PlannedPage& page = pages[at];
        const PageTarget target = page_target(run, page.name);
        for (const auto& [input, identity] : read) {
            if (target.exists && target.state.identity == identity) {
                raise_error(kFileAlreadyOpen,
                            page.shown + " would replace " + input + ", which the run reads");
            }
        }
        const std::pair identity{target.state.identity.device, target.state.identity.inode};
        std::size_t earlier = kNone;
        if (target.exists) {
            if (const auto found = identities.find(identity); found != identities.end()) {
                earlier = found->second;
            }
        }
        // A target without a path has no names to compare and is checked by identity alone.
        const std::vector<std::string> keys =
            target.path.empty() ? std::vector<std::string>() : lookup_keys(target.path);
        for (const std::string& key : keys) {
            if (const auto found = names.find(key); found != names.end()) {
                // An existing page clashes by name only with an absent one, an absent page with
                // either kind. Say pages 0 and 1 exist under one key with different identities:
                // page 1 reads `first_absent`, still `kNone`, and passes. If page 2 is absent and
                // has that key, it reads `first`, 0, and is refused.
                earlier = std::min(
                    earlier, target.exists ? found->second.first_absent : found->second.first);
            }
        }
        if (earlier != kNone) {
            raise_error(kFileAlreadyOpen, pages[earlier].shown + " and " + page.shown +
                                              " are one file, which the run would write twice");
        }
        // Entered only after the checks, or the page would clash with itself. `emplace` keeps the
        // earlier position if the identity is already there.
        if (target.exists) identities.emplace(identity, at);
        for (const std::string& key : keys) {
            NameSeen& seen = names.try_emplace(key).first->second;
            seen.first = std::min(seen.first, at);
            if (!target.exists) seen.first_absent = std::min(seen.first_absent, at);
        }
    }
}

bool is_reserved_name(std::string_view leaf) {
    const Text lower = lower_of(leaf);
    return is_reserved_page(lower) || lower == host::kStateDirectory || lower == kLinksDirectory;
}

void refuse_unmade_reserved(const std::vector<host::DirEntry>& entries, const Text& directory) {
    for (const host::DirEntry& entry : entries) {
        // Regular files are passed over, as an earlier run may have made them. The state and links
        // directories are not tested here, only the names of pages.
        if (entry.regular || !is_reserved_page(lower_of(entry.leaf))) continue;
        raise_error(kFileAlreadyOpen, directory + entry.leaf +
                                          " has a name the board keeps for its own pages and "
                                          "is no file a run of travex made: remove it");
    }
}

void refuse_reserved_names(RunState& run, const PlannedPage& index,
                           const std::vector<DosName>& inputs) {
    const PageTarget target = page_target(run, index.name);
    const auto [directory, leaf] = split_path(target.path);
    if (is_reserved_name(leaf)) {
        raise_error(kFileAlreadyOpen, index.shown +
                                          " takes a name the board keeps for its own pages "
                                          "(search.htm, all.htm, all2.htm, ...), its links "
                                          "(files) or its state (.travex)");
    }
    for (const DosName& input : inputs) {
        const Text path = host_path(run, input);
        const auto [input_directory, input_leaf] = split_path(path);
        // The slash at the end limits this to what lies below the state directory, at whatever
        // depth; a neighbour such as ".travex2/x" does not match.
        const bool in_state = std::string_view(path).starts_with(std::string(directory) + "/" +
                                                                 host::kStateDirectory + "/");
        // A reserved name matters only beside the index; an "all.htm" read from another directory
        // is accepted.
        if (in_state || (input_directory == directory && is_reserved_name(input_leaf))) {
            raise_error(kFileAlreadyOpen, input.canonical + " (" + path +
                                              ") has a name the board keeps for its own pages "
                                              "or its state beside " +
                                              index.shown);
        }
    }
}

}  // namespace travex
