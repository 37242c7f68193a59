#include "run/archives.h"

#include "host/regular_files.h"
#include "host/site.h"
#include "page/html.h"

namespace travex {

void open_archives(RunState& run, int dir, int state, BoardArchives& archives) {
    archives.store.state = state;
    archives.board = host::directory_number(dir);
    std::string bytes;
    bool whole = false;
    if (host::read_state_file(state, kContentsFile, bytes)) {
        archives.known = read_contents_store(bytes, archives.board, whole);
    }
    archives.store.records = archives.known.size();
    archives.taken.assign(archives.known.size(), nullptr);
    if (!whole) {
        std::string fresh = contents_store_header(archives.board);
        for (const auto& [file, contents] : archives.known) {
            fresh += contents_store_record(archives.board, file, contents);
        }
        write_store(run, archives.store, fresh, archives.known.size());
    }
}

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
    }
    board.next = at + 1;
    if (board.taken[at] == nullptr) {
        board.taken[at] = &board.known[at].second;
        ++board.live;
    }
    return board.taken[at];
}

void close_archives(RunState& run, BoardArchives& archives) {
    add_waiting(run, archives.store);
    if (!mostly_dead(archives.store, archives.live)) return;
    std::string bytes = contents_store_header(archives.board);
    for (std::size_t i = 0; i < archives.known.size(); ++i) {
        if (archives.taken[i] == nullptr) continue;
        bytes += contents_store_record(archives.board, archives.known[i].first, *archives.taken[i]);
    }
    for (const auto& [file, contents] : archives.fresh) {
        bytes += contents_store_record(archives.board, file, contents);
    }
    write_store(run, archives.store, bytes, archives.live);
}

Contents read_open_archive(int fd, const host::FileState& state) {
    ArchiveBytes bytes{fd, {}, state.size, 0};
    const ArchiveKind kind = identify_archive(bytes);
    return read_contents(bytes, kind, kEllipsis);
}

const Contents* keep_contents(RunState& run, BoardArchives& board, const host::FileState& state,
                              Contents contents, const Text& shown) {
    if (contents.unreadable) run.console.warn(shown + ": contents unreadable: " + contents.why);
    add_record(run, board.store, contents_store_record(board.board, state, contents), 1 << 20);
    ++board.live;
    return &board.fresh.emplace_back(state, std::move(contents)).second;
}

}  // namespace travex
