#include "run/archives.h"

#include "host/regular_files.h"
#include "host/site.h"
#include "page/html.h"

namespace travex {

void open_archives(int dir, int state, BoardArchives& archives) {
    archives.state = state;
    archives.board = host::directory_number(dir);
    std::string bytes;
    if (host::read_state_file(state, kContentsFile, bytes)) {
        archives.known = read_contents_store(bytes, archives.board, archives.checks);
    }
    archives.taken.assign(archives.known.size(), nullptr);
}

namespace {

// What the store knows of the file in `state`, taken into this run's; null when it knows nothing.
const Contents* known_contents(BoardArchives& board, const host::FileState& state) {
    std::size_t at = board.next;
    if (at >= board.known.size() || board.known[at].first != state) {
        if (board.index.empty()) {
            board.index.reserve(board.known.size());
            for (std::size_t i = 0; i < board.known.size(); ++i) {
                board.index.emplace(board.known[i].first, i);
            }
        }
        const auto found = board.index.find(state);
        if (found == board.index.end()) return nullptr;
        at = found->second;
        board.moved = true;
    }
    board.next = at + 1;
    if (board.taken[at] == nullptr) {
        board.taken[at] = &board.used.emplace_back(std::move(board.known[at])).second;
    }
    return board.taken[at];
}

}  // namespace

void close_archives(RunState& run, BoardArchives& archives) {
    // A store of this run's files in this run's order stays as it is.
    if (!archives.made && !archives.moved && archives.used.size() == archives.known.size()) return;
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
        if (!states[i].has_value()) continue;  // no regular file of the directory
        if ((archives[i] = known_contents(board, *states[i])) != nullptr) continue;
        const std::string* name = stored_name(stored, listing.entries[i].name);
        if (name == nullptr) continue;
        host::FileState state;
        const host::Fd file = host::open_regular_at(stored.dir.get(), *name, state);
        if (!file.valid() || state != *states[i]) continue;
        ArchiveBytes bytes{file.get(), {}, state.size, 0};
        const ArchiveKind kind = identify_archive(bytes);
        Contents contents = read_contents(bytes, kind, kEllipsis);
        host::FileState after;
        if (!host::state_now(file.get(), after) || after != state) continue;
        if (contents.unreadable) {
            run.console.warn(std::string(listing.entries[i].name) + " (" + stored.host_path + "/" +
                             *name + "): contents unreadable: " + contents.why);
        }
        board.made = true;
        archives[i] = &board.used.emplace_back(state, std::move(contents)).second;
    }
    return archives;
}

}  // namespace travex
