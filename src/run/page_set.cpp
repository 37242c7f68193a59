#include "run/page_set.h"

#include <utility>

#include "dos/run_stop.h"
#include "io/names.h"

namespace travex {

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
            if (target.exists && target.identity == identity) {
                raise_error(kFileAlreadyOpen,
                            page.shown + " would replace " + input + ", which the run reads");
            }
        }
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const PageTarget& other = targets[i];
            const bool same_path = !target.path.empty() && target.path == other.path;
            const bool same_file =
                target.exists && other.exists && target.identity == other.identity;
            if (same_path || same_file) {
                raise_error(kFileAlreadyOpen, pages[i].shown + " and " + page.shown +
                                                  " are one file, which the run would write twice");
            }
        }
        targets.push_back(target);
    }
}

}  // namespace travex
