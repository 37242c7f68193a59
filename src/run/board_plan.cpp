#include "run/board_plan.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_set>
#include <vector>

#include "area/area_record.h"
#include "host/directories.h"
#include "io/names.h"
#include "page/outputs.h"

namespace travex {

namespace {

bool holds(const std::vector<long>& areas, std::uint64_t number) {
    return std::find(areas.begin(), areas.end(), static_cast<long>(number)) != areas.end();
}

// The index, then every file of a fixed name the run may write: each kind an area owns for
// every area with a listing, and the board's own. (The search's pieces are named by their bytes,
// which are not known yet; the first page of all files stands for the rest.)
std::vector<PlannedPage> planned_pages(const Text& index, const Text& directory,
                                       const std::vector<Area>& areas) {
    std::vector<PlannedPage> pages;
    const Text index_name = clean_text(index);
    pages.push_back(
        PlannedPage{"the index " + index_name, canonical_name(index_name, NameOrigin::page)});
    for (const Area& area : areas) {
        if (listing_file(area).empty()) continue;
        const auto number = static_cast<std::uint64_t>(area.number);
        for (const OutputKind& kind : output_kinds()) {
            if (kind.owner != Owner::area) continue;
            const std::string leaf = output_name(kind.output, number);
            pages.push_back(
                PlannedPage{Text(kind.output == Output::area_page ? "the page" : "the file") +
                                " of area " + std::to_string(area.number) + " " + directory + leaf,
                            made_name(directory, leaf)});
        }
    }
    for (const OutputKind& kind : output_kinds()) {
        if (kind.owner != Owner::board || kind.form == NameForm::given ||
            kind.form == NameForm::hashed || kind.form == NameForm::in_folder) {
            continue;
        }
        const std::string leaf = output_name(kind.output, 1);
        pages.push_back(
            PlannedPage{Text("the page ") + directory + leaf, made_name(directory, leaf)});
    }
    return pages;
}

// Every file the run may read: FILECFG.PRO, every listing it names, published or not, and the
// templates that are present.
std::vector<DosName> inputs_of(const std::vector<Area>& areas, Templates& templates) {
    std::vector<DosName> inputs = {config_file(), board_config_file()};
    DosName name;
    for (const Area& area : areas) {
        // A listing with a bad name is read by no one; its area fails on its own.
        if (valid_name(listing_file(area), NameOrigin::record, name)) inputs.push_back(name);
    }
    for (const char* file :
         {kHeadTemplate, kFootTemplate, kIndexHeadTemplate, kIndexFootTemplate}) {
        if (templates.find(file).text.present) inputs.push_back(canonical_name(file));
    }
    return inputs;
}

// A drive that an area to be published names and that has no Linux directory would fail every
// such area alike: it ends the run before any page is written.
void refuse_unmapped_drives(const std::vector<Area>& areas, const Visitor& visitor) {
    for (const Area& area : areas) {
        if (!is_board_area(area) || !hidden_from_visitors(area, visitor).empty()) continue;
        for (const Text& name : {listing_file(area), area.download_dir}) {
            DosName dos;
            if (!valid_name(name, NameOrigin::record, dos) || dos.host.drive == 0 ||
                !host::drive_mapping(dos.host.drive).empty()) {
                continue;
            }
            const char drive = dos.host.drive;
            raise_error(kDeviceUnavailable, Text("drive ") + drive + ": of area " +
                                                std::to_string(area.number) +
                                                " is not mapped; set TRAVEX_DRIVE_" + drive +
                                                " to its Linux directory");
        }
    }
}

// When no area a visitor may see has the download directory its record names, the directories
// are not there to be read, as when a share did not mount: publishing would empty the board.
void refuse_unmounted_share(RunState& run, const std::vector<Area>& areas, const Visitor& visitor) {
    bool named = false;
    char drive = 0;  // of the first that names one, which the operator is told of
    for (const Area& area : areas) {
        if (!is_board_area(area) || area.download_dir.empty() ||
            !hidden_from_visitors(area, visitor).empty()) {
            continue;
        }
        DosName dos;
        host::FileIdentity identity;
        const bool valid = valid_name(area.download_dir, NameOrigin::record, dos);
        if (valid && find_file(run, dos, identity)) return;
        if (!named) drive = dos.host.drive;
        named = true;
    }
    if (!named) return;
    const Text under =
        drive == 0 ? Text()
                   : Text(" under TRAVEX_DRIVE_") + drive + "=" + host::drive_mapping(drive);
    raise_error(kDeviceUnavailable,
                "no download directory of any area exists" + under + ": is the share mounted?");
}

}  // namespace

// What this run does not leave in the site goes once the new board is in place: every file of
// a kind an area owns and every piece of the search, whoever wrote it, so that no lost manifest
// strands an area's files or the words of its descriptions; of the board's other kinds, what the
// last run published. A failed area keeps what it had. The files that link others go first, the
// reverse of the commit's order, so that none links one that is gone; the page of an area hidden
// now is named on the console.
void remove_unpublished(const Board& board, const BoardDirectory& site, Publication& publication) {
    const std::unordered_set<std::string_view> kept(board.now.pages.begin(), board.now.pages.end());
    const std::unordered_set<std::string_view> last(board.before.pages.begin(),
                                                    board.before.pages.end());
    struct Gone {
        const OutputKind* kind;
        std::uint64_t number;
        const std::string* leaf;
    };
    std::vector<Gone> gone;
    for (const host::DirEntry& entry : site.entries) {
        const OutputOf of = output_of(entry.leaf);
        if (of.kind == nullptr || entry.directory || kept.contains(entry.leaf) ||
            (of.kind->owner == Owner::area && holds(board.failed_areas, of.number))) {
            continue;
        }
        const bool anyones =
            of.kind->owner == Owner::area || of.kind->output == Output::search_piece;
        if (!anyones && !last.contains(entry.leaf)) continue;
        gone.push_back(Gone{of.kind, of.number, &entry.leaf});
    }
    std::sort(gone.begin(), gone.end(), [](const Gone& a, const Gone& b) {
        if (a.kind->output != b.kind->output) return a.kind->output > b.kind->output;
        if (a.number != b.number) return a.number < b.number;
        return *a.leaf < *b.leaf;
    });
    for (const Gone& file : gone) {
        const bool shown =
            file.kind->output == Output::area_page && holds(board.skipped_areas, file.number);
        publication.remove(site.dir.get(), *file.leaf, made_name(board.directory, *file.leaf),
                           shown ? board.directory + *file.leaf : Text());
    }
}

// The commit and the removal touch only the index and the kinds of file the board makes, each
// file put in place in its kind's order: anything else is a fault of the run's own, and nothing
// is put in place or removed.
void check_kinds(const Publication& publication, const Text& index_leaf) {
    const auto refuse = [](const std::string& leaf, const char* why) {
        raise_error(kIllegalFunctionCall, "internal error: " + leaf + why);
    };
    for (const auto& [leaf, order] : publication.leaves_to_write()) {
        const OutputOf of = output_of(leaf);
        if (leaf != index_leaf && of.kind == nullptr)
            refuse(leaf, " is of no kind the board makes");
        const Output kind = leaf == index_leaf ? Output::index : of.kind->output;
        if (order != commit_order(kind)) refuse(leaf, " is not put in place in its kind's order");
    }
    for (const std::string& leaf : publication.leaves_to_remove()) {
        if (output_of(leaf).kind == nullptr) refuse(leaf, " is of no kind the board makes");
    }
}

void check_plan(RunState& run, const Text& index, const Text& directory, Templates& templates,
                const std::vector<Area>& areas, const Visitor& visitor) {
    const std::vector<PlannedPage> pages = planned_pages(index, directory, areas);
    const std::vector<DosName> inputs = inputs_of(areas, templates);
    refuse_overlaps(run, pages, inputs);
    refuse_reserved_names(run, pages.front(), inputs);
    refuse_unmapped_drives(areas, visitor);
    refuse_unmounted_share(run, areas, visitor);
    run.walk.forget();  // the directories the checks walked
}

}  // namespace travex
