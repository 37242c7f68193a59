#include "run/archives.h"

#include <algorithm>

#include "host/regular_files.h"
#include "host/site.h"
#include "page/html.h"

namespace travex {

void open_archives(int dir, int state, BoardArchives& archives) {
    archives.state = state;
    archives.board = host::directory_number(dir);
    std::string bytes;
    if (host::read_state_file(state, kContentsFile, bytes)) {
        archives.known = read_contents_store(bytes, archives.board, archives.whole);
    }
    archives.records = archives.known.size();
    archives.taken.assign(archives.known.size(), nullptr);
    // A store that is not there, or not sound to its end, is begun anew with what was sound of
    // it, so that this run's records can go to its end as they are made.
    if (!archives.whole) {
        std::string fresh = contents_store_header(archives.board);
        for (const auto& [file, contents] : archives.known) {
            fresh += contents_store_record(archives.board, file, contents);
        }
        archives.whole = host::write_state_file(state, kContentsFile, fresh).ok();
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

namespace {

void warn_unkept(RunState& run, const host::HostStatus& status) {
    run.console.warn(std::string(host::kStateDirectory) + "/" + kContentsFile +
                     ": the archives' contents cannot be kept (" + host::reason(status) +
                     "); the next run reads the archives again");
}

}  // namespace

void add_made(RunState& run, BoardArchives& board) {
    if (board.made.empty()) return;
    host::HostStatus status;
    if (!board.adding.valid()) {
        status = host::open_state_for_adding(board.state, kContentsFile, board.adding);
    }
    if (status.ok()) status = host::add_bytes(board.adding.get(), board.made);
    board.made.clear();
    if (!status.ok()) {
        warn_unkept(run, status);
        board.whole = false;  // written anew at the end, if it can be
    }
}

void close_archives(RunState& run, BoardArchives& archives) {
    // The records of the files read this run go to the end of a sound store; the store is
    // written anew, with this run's files only, when more than a quarter of its records are of
    // files that are gone or changed.
    const std::size_t live = std::min(archives.live, archives.records);
    if (archives.whole && (archives.records - live) * 4 <= archives.records) {
        add_made(run, archives);
        return;
    }
    std::string bytes = contents_store_header(archives.board);
    for (std::size_t i = 0; i < archives.known.size(); ++i) {
        if (archives.taken[i] == nullptr) continue;
        bytes += contents_store_record(archives.board, archives.known[i].first, *archives.taken[i]);
    }
    for (const auto& [file, contents] : archives.fresh) {
        bytes += contents_store_record(archives.board, file, contents);
    }
    if (const host::HostStatus status =
            host::write_state_file(archives.state, kContentsFile, bytes);
        !status.ok()) {
        warn_unkept(run, status);
    }
}

Contents read_open_archive(int fd, const host::FileState& state) {
    ArchiveBytes bytes{fd, {}, state.size, 0};
    const ArchiveKind kind = identify_archive(bytes);
    return read_contents(bytes, kind, kEllipsis);
}

const Contents* keep_contents(RunState& run, BoardArchives& board, const host::FileState& state,
                              Contents contents, const Text& shown) {
    if (contents.unreadable) run.console.warn(shown + ": contents unreadable: " + contents.why);
    ++board.records;
    // A store to be written anew at the end needs no records kept for its end.
    if (board.whole) {
        board.made += contents_store_record(board.board, state, contents);
        if (board.made.size() >= kMadeBytes) add_made(run, board);
    }
    ++board.live;
    return &board.fresh.emplace_back(state, std::move(contents)).second;
}

}  // namespace travex
