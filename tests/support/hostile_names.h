// Test support: listing names that would leave the base URL if they were linked as they stand (a
// scheme, another host, a path), with the link and the link text each must get instead. The
// page's bytes are checked against them without a browser, and the DOM a browser builds too.
#pragma once

#include <string>
#include <vector>

namespace travex::testing {

struct HostileName {
    const char* line;  // the listing line
    const char* href;  // after the base URL
    const char* text;  // the link's text
    const char* description;
};

inline const std::vector<HostileName> kHostileNames = {
    {"javascript:alert(1) x", "javascript%3Aalert(1)", "JAVASCRIPT:ALERT(1)", "x"},
    {"A//evil.example/x y", "a%2F%2Fevil.example%2Fx", "A//EVIL.EXAMPLE/X", "y"},
    {"a/b:c z", "a%2Fb%3Ac", "A/B:C", "z"},
    {"DATA:X w", "data%3Ax", "DATA:X", "w"},
};

// The names' listing, one LF line each, as a Linux tool writes it.
inline std::string hostile_listing() {
    std::string listing;
    for (const HostileName& name : kHostileNames) listing += std::string(name.line) + "\n";
    return listing;
}

}  // namespace travex::testing
