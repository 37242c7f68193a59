// The area's download directory as the web server sees it: its entries read once, so that every
// link can name its file as the directory stores it, in whatever case that is.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "text/text.h"

namespace travex {

struct StoredNames {
    bool listed = false;  // the directory was found and read
    Text dos_name;        // the directory as the record names it
    std::string host_path;
    std::unordered_set<std::string> exact;
    std::unordered_map<std::string, std::string> by_case;  // upper case -> lowest such entry
    std::unordered_map<std::string, std::string> by_form;  // 8+3 form -> lowest such entry
};

// Reads the entries of the download directory `dos_dir`. Empty: no directory, and nothing to say;
// one that cannot be found or read gets a warning on standard error and links stay lower case.
StoredNames read_stored_names(const Text& dos_dir);

// The name as the directory stores it, found by the reading order (exact, ASCII case, 8+3
// form); null when it is not there.
const std::string* stored_name(const StoredNames& names, std::string_view name);

}  // namespace travex
