// How a name's component is found in a host directory, in an order written down once:
//   0. a component the operator typed: the entry of exactly that name, dot names included;
//   1. an entry whose name is byte for byte the component;
//   2. else an entry equal to it ignoring ASCII case;
//   3. else an entry whose own 8+3 form (`dos_form`) equals it, or, in a directory search,
//      matches it as a DOS wildcard pattern.
// Where several entries match at one step, the lowest in byte order wins. Entries whose names
// begin with "." never match but at step 0: that is the hidden attribute on Linux.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/directories.h"

namespace travex::host {

// The names in a directory that the lookup can find (none beginning with "."), in no order.
std::vector<std::string> visible_entries(int dir_fd);

// Looks `component` up in the directory `dir_fd` in steps 1 to 3; the entry's host name.
bool find_entry(int dir_fd, std::string_view component, bool wildcards, std::string& found);

// The entry of part `i` of `name` in `dir_fd`, from step 0 on (see HostName). False with
// `refused` when only the typed spelling could be found and is not there.
bool find_part(int dir_fd, const HostName& name, std::size_t i, std::string& found, bool& refused);

// The page is looked up by its last part as typed, then by its 8+3 form, then by the typed part
// in any ASCII case, and never by 8+3 equivalence: writing must not replace another file such as
// "files.htm~". A page not found is created under the part as typed.
bool find_page_entry(int dir_fd, const HostName& name, std::string& found);

// The 8+3 name of the first entry of the current directory that the pattern finds, else empty.
std::string find_first(std::string_view pattern);

}  // namespace travex::host
