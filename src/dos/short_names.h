// The DOS 8+3 form of a host name and DOS wildcard matching. Pure rules, no system call: the
// name rules and the host's lookup order both use them.
#pragma once

#include <string>
#include <string_view>

namespace travex {

// The 8+3 form of one name component: upper-cased, up to 8 characters, then "." and up to 3 of
// extension, characters past the eighth of a dotless base becoming the extension. Empty when the
// component breaks the rules: a control character or one of "+,:;<=>[]| and the double quote, a
// "*" or "?" (unless `wildcards`), a leading ".", or a second ".".
std::string dos_form(std::string_view component, bool wildcards = false);

// Whether `name`, an 8+3 form, matches the DOS wildcard pattern, also an 8+3 form.
bool wildcard_match(std::string_view pattern, std::string_view name);

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace travex
