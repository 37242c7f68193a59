#include "run/page_set.h"

#include <utility>

#include "dos/run_stop.h"
#include "dos/short_names.h"
#include "host/site.h"
#include "io/names.h"
#include "run/manifest.h"

namespace travex {

namespace {

std::pair<std::string_view, std::string_view> split_path(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {std::string_view(), path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// Whether two names in one directory can be one file once written: the same ignoring case, or
// with the same 8+3 form, as a lookup by either would find the other.
bool one_name(std::string_view a, std::string_view b) {
    if (ascii_equal_ignoring_case(a, b)) return true;
    const std::string form = dos_form(a);
    return !form.empty() && form == dos_form(b);
}

// Whether two pages are one file: by identity when both exist, else by their names.
bool one_file(const PageTarget& a, const PageTarget& b) {
    if (a.exists && b.exists) return a.state.identity == b.state.identity;
    if (a.path.empty() || b.path.empty()) return false;
    const auto [dir_a, leaf_a] = split_path(a.path);
    const auto [dir_b, leaf_b] = split_path(b.path);
    return dir_a == dir_b && one_name(leaf_a, leaf_b);
}

}  // namespace

void refuse_overlaps(RunState& run, const std::vector<PlannedPage>& pages,
                     const std::vector<DosName>& inputs) {
    std::vector<std::pair<Text, host::FileIdentity>> read;
    for (const DosName& input : inputs) {
        host::FileIdentity identity;
        if (find_file(run, input, identity)) read.emplace_back(input.canonical, identity);
    }
    std::vector<PageTarget> targets;
    for (const PlannedPage& page : pages) {
        const PageTarget target = page_target(run, page.name);
        for (const auto& [input, identity] : read) {
            if (target.exists && target.state.identity == identity) {
                raise_error(kFileAlreadyOpen,
                            page.shown + " would replace " + input + ", which the run reads");
            }
        }
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (one_file(target, targets[i])) {
                raise_error(kFileAlreadyOpen, pages[i].shown + " and " + page.shown +
                                                  " are one file, which the run would write twice");
            }
        }
        targets.push_back(target);
    }
}

void refuse_reserved_names(RunState& run, const PlannedPage& index,
                           const std::vector<DosName>& inputs) {
    const PageTarget target = page_target(run, index.name);
    const auto [directory, leaf] = split_path(target.path);
    const auto reserved = [](std::string_view name) {
        Text lower(name);
        to_lower_ascii(lower);
        return is_all_files_name(lower) || lower == host::kStateDirectory;
    };
    if (reserved(leaf)) {
        raise_error(kFileAlreadyOpen, index.shown +
                                          " takes a name the board keeps for its own "
                                          "pages (all.htm, all2.htm, ...) or its state");
    }
    for (const DosName& input : inputs) {
        const Text path = host_path(run, input);
        const auto [input_directory, input_leaf] = split_path(path);
        const bool in_state = std::string_view(path).starts_with(std::string(directory) + "/" +
                                                                 host::kStateDirectory + "/");
        if (in_state || (input_directory == directory && reserved(input_leaf))) {
            raise_error(kFileAlreadyOpen, input.canonical + " (" + path +
                                              ") has a name the board keeps for its own pages "
                                              "or its state beside " +
                                              index.shown);
        }
    }
}

}  // namespace travex
