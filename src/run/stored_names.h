// The area's download directory as the web server sees it: its entries read once, so that every
// link can name its file as the directory stores it, in whatever case that is, and each row of
// the board page gets its file's size and time.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/text.h"
#include "host/directories.h"
#include "io/run_state.h"
#include "listing/listing.h"
#include "page/board_page.h"

namespace travex {

struct StoredNames {
    bool listed = false;  // the directory was found and opened
    Text dos_name;        // the directory as the record names it
    std::string host_path;
    host::Fd dir;  // the directory, open while the area is written
    // Read at once for a classic page, which stats no file; for the board, at the first name
    // that one stat of the name as listed does not find, as most boards store their files as
    // they list them.
    bool entries_read = false;
    std::vector<std::string> entries;  // as the directory holds them
    std::deque<std::string> found;     // the names found by a stat alone, which stay in place
    // An open-addressing table over `entries` for the exact lookup of every row: index + 1, or 0
    // for a free slot. Flat, so that a large directory costs no allocation per entry.
    std::vector<std::uint32_t> slots;
    // Made at the first name not found exactly.
    bool indexed = false;
    std::unordered_map<std::string, std::string> by_case;  // upper case -> lowest such entry
    std::unordered_map<std::string, std::string> by_form;  // 8+3 form -> lowest such entry
};

// When the entries of the download directory are read: at once, or at the first need.
enum class EntriesRead { at_once, when_needed };

// Opens the download directory `dos_dir`. Empty: no directory, and nothing to say; one that
// cannot be found or read gets a warning on standard error and links stay lower case.
StoredNames read_stored_names(RunState& run, const Text& dos_dir, bool warn_unreadable = true,
                              EntriesRead read = EntriesRead::at_once);

// The entries of the directory, read now if they are not yet.
const std::vector<std::string>& stored_entries(StoredNames& names);

// The last part of the directory's path as the disk stores it.
Text directory_leaf(const StoredNames& names);

// The name as the directory stores it, found by the reading order (exact, ASCII case, 8+3
// form); null when it is not there.
const std::string* stored_name(StoredNames& names, std::string_view name);
// The same, with the file's state when it is a regular file (a link followed), told by the stat
// that found it where one did.
const std::string* stored_file(StoredNames& names, std::string_view name,
                               std::optional<host::FileState>& state);

// The board's row of `entry`: linked under `base` by its stored spelling, marked missing when the
// download directory was read and does not hold it, and with the file's own date and size where
// the listing gives none.
// `found`, when given, is the file's stored name and `state` its state as the run found them.
BoardRow board_row(StoredNames& stored, const Text& base, const Entry& entry,
                   const std::string* found = nullptr, const host::FileState* state = nullptr);

// How many of `rows` name a file the directory holds; none when it could not be read.
long present_files(const StoredNames& names, const std::vector<BoardRow>& rows);

// The files of the listing the download directory does not hold, counted, the first named.
struct MissingFiles {
    long count = 0;
    Text first;
    void add(std::string_view name);
};
// One warning for them all; `shown` says what the page does with them.
void warn_missing_files(Console& screen, const MissingFiles& missing, const StoredNames& stored,
                        const char* shown);
// The board page's rows of files the download directory does not hold.
void warn_missing_rows(Console& screen, const std::vector<BoardRow>& rows,
                       const StoredNames& stored);

}  // namespace travex
