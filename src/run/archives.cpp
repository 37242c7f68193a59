/*
 * Remembers between runs what each archive holds, so that an unchanged file need not be read
 * again. `open_archives` maps the store and lists its records, which are parsed only when
 * `known_contents` finds one by its file's state. What it does not find can be read with
 * `read_open_archive` and handed to `keep_contents`, which adds it to the store and to the known
 * files. `close_archives` comes last and may write the store anew with the used records only.
 */
#include "run/archives.h"

#include "host/regular_files.h"
#include "host/site.h"
#include "page/html.h"

namespace travex {

namespace {

// Not for a file marked kStoredArchive: that mark is no index into `archives`, so callers test for
// it first.
const Contents& contents_of(const BoardArchives& archives, const KnownFile& file) {
    return file.contents == kNoArchive ? *no_archive() : archives.known.archives[file.contents];
}

// The record of a known file, for a store written anew: a stored one as it was.
std::string record_of(const BoardArchives& archives, std::size_t i) {
    const KnownFile& file = archives.known.files[i];
    if (file.contents == kStoredArchive) return std::string(file.record);
    return contents_store_record(archives.board, file.state, contents_of(archives, file));
}

}  // namespace

void open_archives(RunState& run, int dir, int state, BoardArchives& archives) {
    archives.store.state = state;
    archives.board = host::directory_number(dir);
    // Stays false when there is no store to map, so a new one is written then too.
    bool whole = false;
    if (host::map_state_file(state, kContentsFile, archives.mapped)) {
        archives.known = read_contents_store(archives.mapped.bytes(), archives.board, whole);
    }
    // Files below this index come from the store and later ones from this run, which is how
    // `known_contents` can leave the latter out.
    archives.stored = archives.known.files.size();
    read_records(archives.store, archives.stored);
    if (!whole) {
        std::string fresh = contents_store_header(archives.board);
        for (std::size_t i = 0; i < archives.known.files.size(); ++i) {
            fresh += record_of(archives, i);
        }
        write_store(run, archives.store, fresh, archives.known.files.size());
    }
}

const Contents* known_contents(BoardArchives& board, const host::FileState& state, bool read_too) {
    const std::size_t at = find_record(board.index, board.known.files, state,
                                       read_too ? board.known.files.size() : board.stored);
    if (at == kNotKnown) return nullptr;
    const KnownFile& file = board.known.files[at];
    if (file.contents != kStoredArchive) {
        mark_used(board.store, at);
        return &contents_of(board, file);
    }
    // A place is added only when all are in use, and it counts as taken only after the record
    // parses, so a failed one leaves its place for the next lookup. Nor is its record marked as
    // used.
    if (board.in_area == board.area.size()) board.area.emplace_back();
    Contents& contents = board.area[board.in_area];
    // A record that does not parse is as if it were not there: the file is read again.
    if (!stored_contents(file.record, contents)) return nullptr;
    ++board.in_area;
    mark_used(board.store, at);
    return &contents;
}

void start_area(BoardArchives& board) {
    board.in_area = 0;
}

void close_archives(RunState& run, BoardArchives& archives) {
    add_waiting(run, archives.store);
    if (!mostly_dead(archives.store)) return;
    std::string bytes = contents_store_header(archives.board);
    for (std::size_t i = 0; i < archives.known.files.size(); ++i) {
        // `used` goes by the same index as `known.files`, so the two must stay in step.
        if (!archives.store.used[i]) continue;
        bytes += record_of(archives, i);
    }
    write_store(run, archives.store, bytes, archives.store.live);
}

Contents read_open_archive(int fd, const host::FileState& state) {
    ArchiveBytes bytes{fd, {}, state.size, 0};
    const ArchiveKind kind = identify_archive(bytes);
    return read_contents(bytes, kind, kEllipsis);
}

const Contents* keep_contents(RunState& run, BoardArchives& board, const host::FileState& state,
                              Contents contents, const Text& shown) {
    if (contents.unreadable) run.console.warn(shown + ": contents unreadable: " + contents.why);
    // The record is made before `contents` is moved from on the next line. An unreadable archive
    // is kept as well, with its warning given above.
    add_record(run, board.store, contents_store_record(board.board, state, contents), 1 << 20);
    return add_known(board.known, state, std::move(contents));
}

}  // namespace travex
