// Test support: small archives made byte by byte, as the tools of the board's time wrote them:
// ZIP, ARC, RAR and RAR 5 with stored members, tar, and ZOO.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace travex::testing {

struct ArchivedFile {
    std::string name;  // a name ending in "/" is a directory (ZIP only)
    std::string bytes;
};

// Stored members, as PKZIP writes them, each dated `date` and `time` (DOS form).
std::string zip_of(const std::vector<ArchivedFile>& files, std::uint16_t date, std::uint16_t time);
// A ustar archive, each member dated `mtime`.
std::string tar_of(const std::vector<ArchivedFile>& files, std::time_t mtime);
// Stored members of ARC's second kind (names without their directories), then the end mark.
std::string arc_of(const std::vector<ArchivedFile>& files, std::uint16_t date, std::uint16_t time);
// RAR 4 (2.9) and RAR 5 archives of stored members, with their headers' checks.
std::string rar_of(const std::vector<ArchivedFile>& files, std::uint16_t date, std::uint16_t time);
std::string rar5_of(const std::vector<ArchivedFile>& files, std::uint32_t mtime);
// A ZOO archive of stored members, each entry naming the next, and the chain's empty end.
std::string zoo_of(const std::vector<ArchivedFile>& files, std::uint16_t date, std::uint16_t time);

}  // namespace travex::testing
