/*
 * Joins an area's listing with its files' digests and archives into the rows of its board page,
 * and makes the page of the archives' contents from those rows. `board_rows` comes first, as the
 * summary, the contents key and the contents page all take its result. The rows point into the
 * digests, the archives and the descriptions rather than owning them, so these must outlive the
 * rows and stay unchanged.
 */
#include "run/area_rows.h"

#include "host/process.h"
#include "page/contents_page.h"
#include "page/feeds.h"
#include "page/html.h"
#include "page/page_key.h"

namespace travex {

namespace {

// Lines of nothing but spaces do not count, so such an entry can still take its archive's
// description.
bool has_description(const Entry& entry) {
    for (const DescriptionLine& line : entry.lines) {
        if (board_text(line).find_first_not_of(' ') != std::string_view::npos) return true;
    }
    return false;
}

// The lines of an archive's description (each ended by a line feed), kept as the `i`th of
// `descriptions`.
std::span<const DescriptionLine> description_lines(std::string_view text,
                                                   ArchiveDescriptions& descriptions,
                                                   std::size_t i) {
    // The lines view `text` without copying it, and the span returned views this vector, so
    // neither may change while a row uses them. The last line needs its line feed too, as `end` is
    // used unchecked.
    std::vector<DescriptionLine>& lines = descriptions.lines[i];
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(DescriptionLine{text.data() + at, static_cast<std::uint32_t>(end - at),
                                        LineMark::indented});
        at = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<BoardRow> board_rows(AreaSources& sources, const Text& base, const AreaDigests& digests,
                                 const std::vector<const Contents*>& archives,
                                 const std::string& contents_page,
                                 ArchiveDescriptions& descriptions) {
    const Listing& listing = sources.listing;
    std::vector<BoardRow> rows;
    rows.reserve(listing.entries.size());
    // One place for each entry, made before the loop. This drops the lines of an earlier call, so
    // rows that still show them need a `descriptions` of their own.
    descriptions.lines.assign(listing.entries.size(), {});
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        // Digests and archives go by the entry's index but may be fewer than the entries, or
        // empty; an entry beyond their end gets a row without them.
        const bool known = i < digests.states.size() && digests.states[i].has_value();
        rows.push_back(board_row(sources.stored, base, listing.entries[i],
                                 known ? digests.names[i] : nullptr,
                                 known ? &*digests.states[i] : nullptr));
        if (i < digests.digests.size() && digests.digests[i]) {
            rows.back().sha256 = &*digests.digests[i];
        }
        const Contents* archive = i < archives.size() ? archives[i] : nullptr;
        if (archive != nullptr && archive->kind != ArchiveKind::none) {
            rows.back().contents = archive;
            rows.back().contents_page = contents_page;
            // The listing's own description wins; the archive's text and colours are taken
            // together, and only when the listing has none.
            if (archive->has_description && !has_description(listing.entries[i])) {
                rows.back().lines = description_lines(archive->description, descriptions, i);
                rows.back().colours = archive->colours;
            }
        }
    }
    return rows;
}

// Seven numbers for each row that has both an archive and a known state: device, inode, size, and
// the seconds and nanoseconds of the two times. With two such rows among three, 14 numbers go into
// the key, so replacing or touching an archive changes what it is made from. Rows and states must
// be in the same order, that of the listing.
std::uint64_t contents_key_of(std::uint64_t area, const std::vector<BoardRow>& rows,
                              const AreaDigests& digests) {
    std::vector<std::int64_t> states;
    states.reserve(7 * rows.size());
    for (std::size_t i = 0; i < rows.size() && i < digests.states.size(); ++i) {
        if (rows[i].contents == nullptr || !digests.states[i]) continue;
        const host::FileState& s = *digests.states[i];
        for (const std::uint64_t n : {s.identity.device, s.identity.inode, s.size}) {
            states.push_back(static_cast<std::int64_t>(n));
        }
        states.insert(states.end(), {s.modified_s, s.modified_ns, s.changed_s, s.changed_ns});
    }
    return states.empty() ? 0 : contents_page_key(area, states);
}

BoardSummary area_summary(const AreaJob& job, const Listing& listing,
                          const std::vector<BoardRow>& rows) {
    // A listing without a file state passes -1 as its time, which keeps it apart from a real time
    // of 0.
    BoardSummary summary =
        summarize(rows, listing.has_state ? listing.state.modified_s : std::int64_t{-1},
                  host::source_date_epoch());
    summary.title = job.area.name;
    summary.board_name = job.board_name;
    summary.number = job.area.number;
    summary.index_link = job.index_link;
    summary.new_link = job.new_link;
    summary.all_link = job.all_link;
    summary.search = !job.all_link.empty();
    // The feeds are named only where there is a page of new files to link; otherwise both fields
    // keep their defaults.
    if (!job.new_link.empty()) {
        summary.feed = kBoardFeed;
        summary.own_feed = area_feed_of(job.area.number);
    }
    summary.code_page = job.code_page == 0 ? 437 : job.code_page;
    return summary;
}

Text contents_page(RunState& run, const AreaJob& job, const std::vector<BoardRow>& rows,
                   const BoardSummary& area) {
    std::vector<ArchiveShown> archives;
    RowIds ids;  // as the area page gives them, so that each heading has its row's id
    for (const BoardRow& row : rows) {
        // Rows without an archive take an id too, so that the names pass through `ids` in the same
        // sequence as on the area page.
        const Text& id = ids.next(row.name);
        if (row.contents != nullptr) archives.push_back(ArchiveShown{&row, row.contents, id});
    }
    Text out;
    // Returns before either template is read, so an area without archives costs no more than the
    // walk over its rows.
    if (archives.empty()) return out;
    // A copy, as the title and feed changed here must stay as they are in the area page's own
    // summary.
    BoardSummary summary = area;
    summary.title = "Archives of " + area.title;
    summary.own_feed.clear();
    append_contents_page(out, summary, job.made_leaf, archives,
                         job.templates->read(run, kHeadTemplate),
                         job.templates->read(run, kFootTemplate));
    return out;
}

}  // namespace travex
