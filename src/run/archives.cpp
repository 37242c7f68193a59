#include "run/archives.h"

#include "host/hashing.h"
#include "host/site.h"

namespace travex {

void open_archives(int dir, int state, BoardArchives& archives) {
    archives.state = state;
    archives.board = host::directory_number(dir);
    std::string bytes;
    if (host::read_state_file(state, kContentsFile, bytes)) {
        archives.known = read_contents_store(bytes, archives.board, archives.checks);
    }
    archives.stored = archives.known.size();
}

void close_archives(RunState& run, BoardArchives& archives) {
    if (!archives.made && archives.used.size() == archives.stored) return;
    std::string bytes = contents_store_header(archives.board);
    for (const auto& [file, contents] : archives.used) {
        bytes += contents_store_record(archives.board, file, contents, archives.checks);
    }
    if (const host::HostStatus status =
            host::write_state_file(archives.state, kContentsFile, bytes);
        !status.ok()) {
        run.console.warn(std::string(host::kStateDirectory) + "/" + kContentsFile +
                         ": the archives' contents cannot be kept (" + host::reason(status) +
                         "); the next run reads the archives again");
    }
}

std::vector<const Contents*> area_archives(
    RunState& run, BoardArchives& board, StoredNames& stored, const Listing& listing,
    const std::vector<std::optional<host::FileState>>& states) {
    std::vector<const Contents*> archives(listing.entries.size());
    if (!stored.listed) return archives;
    for (std::size_t i = 0; i < listing.entries.size() && i < states.size(); ++i) {
        const std::string* name = stored_name(stored, listing.entries[i].name);
        if (name == nullptr || !states[i].has_value()) continue;
        if (const auto used = board.used.find(*states[i]); used != board.used.end()) {
            archives[i] = &used->second;
            continue;
        }
        if (const auto known = board.known.find(*states[i]); known != board.known.end()) {
            archives[i] = &board.used.insert(board.known.extract(known)).position->second;
            continue;
        }
        host::FileState state;
        const host::Fd file = host::open_regular_at(stored.dir.get(), *name, state);
        if (!file.valid() || state != *states[i]) continue;
        ArchiveBytes bytes{file.get(), {}, state.size, 0};
        const ArchiveKind kind = identify_archive(bytes);
        Contents contents = read_contents(bytes, kind);
        host::FileState after;
        if (!host::state_now(file.get(), after) || after != state) continue;
        if (contents.unreadable) {
            run.console.warn(std::string(listing.entries[i].name) + " (" + stored.host_path + "/" +
                             *name + "): contents unreadable: " + contents.why);
        }
        board.made = true;
        archives[i] = &board.used.insert_or_assign(state, std::move(contents)).first->second;
    }
    return archives;
}

}  // namespace travex
