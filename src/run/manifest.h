// What the board's last run published, kept in the state directory beside the index: every
// file it put in place, by its leaf name, and each area's row of the index, so that an area that
// fails keeps its row and its page. It holds no host path, and a name in it counts only when it
// is one travex gives its own pages, so that an edited manifest can remove nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text.h"
#include "host/host_file.h"
#include "listing/listing.h"
#include "search/search_index.h"

namespace travex {

inline constexpr const char* kManifestFile = "manifest";

struct ManifestArea {
    long number = 0;
    std::string page;
    long files = 0;
    std::int64_t bytes = 0;
    Date newest;
    std::int64_t updated = 0;
    long present = -1;  // of the files, those the download directory held; -1 when not recorded
    Text feed_updated;  // the time its feed shows, which one with no entries keeps; empty: none
};

// What a page the last run put in place was made of, as its key, and the file it became: a page
// whose values give the same key and which is still that file needs no rendering.
struct PageRecord {
    std::string leaf;
    std::uint64_t key = 0;
    host::FileState state;
};

// The pieces of words and names of the search's index: what they are made of (a key, 0 when the
// run made none), their leaves, how they number each area's files, and what search.htm says of
// them, so that a run whose files have the same names and descriptions keeps them as they are,
// and one whose areas only gained files at their ends changes only the pieces those touch.
struct ManifestWords {
    std::uint64_t key = 0;
    std::vector<std::string> pieces;
    std::vector<SearchArea> areas;
    std::string data;
};

struct Manifest {
    std::vector<std::string> pages;  // every file the run put in place, in the index's directory
    std::vector<ManifestArea> areas;
    std::vector<PageRecord> records;  // once parsed, in the order of their leaves
    ManifestWords words;
    std::vector<long> page_starts;  // the areas, by number, that began a page of all files
    const ManifestArea* area(long number) const;
    bool has_page(std::string_view leaf) const;
    // The record of `leaf` in a parsed manifest, found by halves; the first of its leaf.
    const PageRecord* record(std::string_view leaf) const;
    // Names `leaf` among the pages, made of `key` (its state taken when it is in place).
    void add_page(const std::string& leaf, std::uint64_t key) {
        pages.push_back(leaf);
        records.push_back(PageRecord{leaf, key, {}});
    }
};

// Whether `leaf` is a name of one of the kinds of file the board makes beside its index.
bool is_made_name(std::string_view leaf);

Text manifest_text(const Manifest& manifest);
// The manifest of `text`; a line it does not know, or a name travex does not give, is passed over.
Manifest parse_manifest(std::string_view text);

}  // namespace travex
